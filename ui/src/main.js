import { createApp } from 'vue'
import { createPinia } from 'pinia'
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate'
import 'nprogress/nprogress.css'
import './style.css'
import App from './App.vue'
import { createAppRouter } from './router'

const pinia = createPinia()
pinia.use(piniaPluginPersistedstate)

createApp(App).use(pinia).use(createAppRouter()).mount('#app')
