import { createDiscreteApi, zhCN, dateZhCN } from 'naive-ui'
import { themeOverrides } from './theme'

// Toasts and confirmation dialogs usable from anywhere (stores, service client).
let api

function discrete() {
  if (!api) {
    api = createDiscreteApi(['message', 'dialog'], {
      configProviderProps: { locale: zhCN, dateLocale: dateZhCN, themeOverrides },
      messageProviderProps: { placement: 'top', containerStyle: 'z-index: 6000' },
    })
  }
  return api
}

export const toast = {
  success: (text) => discrete().message.success(String(text)),
  warning: (text) => discrete().message.warning(String(text)),
  error: (text) => discrete().message.error(String(text)),
  info: (text) => discrete().message.info(String(text)),
}

export const dialog = () => discrete().dialog
