import { defineStore } from 'pinia'
import { ref } from 'vue'

export const usePluginStore = defineStore('plugin', () => {
  const dataPath = ref('')
  const uxpPath = ref('')
  const pluginPath = ref('')
  const video = ref({ visible: false })
  return { dataPath, uxpPath, pluginPath, video }
})
