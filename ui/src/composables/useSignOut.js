import { useAppStore } from '@/stores/app'
import { dialog } from '@/ui/feedback'

/** "退出登录": asks first, then signs out and reopens the sign-in dialog. */
export function confirmSignOut() {
  const app = useAppStore()
  dialog().warning({
    title: '要退出登录？',
    positiveText: '退出',
    negativeText: '取消',
    positiveButtonProps: { type: 'warning', ghost: true },
    negativeButtonProps: { type: 'default' },
    onPositiveClick: () => app.reset(),
  })
}
