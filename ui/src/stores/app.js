import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useAppStore = defineStore(
  'app',
  () => {
    const openid = ref('')
    const user = ref({ token: '' })
    const userImg = ref('')
    const is_usability = ref(false)
    const osType = ref('')
    const loginVisible = ref(false)
    const aboutVisible = ref(false)
    const updateVisible = ref(false)
    const updateInfo = ref({ version: '', date: '', body: '' })

    /** Sign-out: forget the user and ask for a new sign-in. Local storage entries stay. */
    function reset() {
      openid.value = ''
      user.value = { ...user.value, token: '' }
      userImg.value = ''
      loginVisible.value = true
    }

    return {
      openid, user, userImg, is_usability, osType,
      loginVisible, aboutVisible, updateVisible, updateInfo, reset,
    }
  },
  {
    persist: {
      key: 'app',
      pick: ['openid', 'user', 'userImg', 'is_usability'],
    },
  },
)
