import { createRouter, createWebHistory } from 'vue-router'
import NProgress from 'nprogress'

const routes = [
  {
    path: '/',
    component: () => import('@/layouts/default.vue'),
    children: [
      { path: '', name: 'index', component: () => import('@/pages/index.vue') },
      { path: 'Video', name: 'Video', component: () => import('@/pages/Video.vue') },
      { path: 'Videodetail', name: 'Videodetail', component: () => import('@/pages/Videodetail.vue') },
      { path: 'Resources', name: 'Resources', component: () => import('@/pages/Resources.vue') },
      { path: ':rest(.*)*', name: '404', component: () => import('@/pages/404.vue') },
    ],
  },
]

NProgress.configure({ showSpinner: false })

export function createAppRouter(history = createWebHistory('/')) {
  const router = createRouter({ history, routes, sensitive: false })
  router.beforeEach((to, from) => {
    if (to.path !== from.path) NProgress.start()
  })
  router.afterEach(() => NProgress.done())
  router.onError(() => NProgress.done())
  return router
}
