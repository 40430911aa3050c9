// A deterministic catalogue of plugin records shaped like the online service's.

const NAMES = ['切图', '标注', '图标库', '配色', '自动布局', '文字排版', '图片填充', '数据填充', '对齐', '导出', '动效', '原型']

export function makeCatalogue(size = 320) {
  const records = []
  for (let id = 1; id <= size; id++) {
    records.push({
      id,
      plugin_id: 'orv' + String(id).padStart(4, '0'),
      name: NAMES[id % NAMES.length] + '助手 ' + id,
      description: id % 50 === 3 ? '国内访问需使用 vpn 加速的同步工具' : '帮助设计师完成第 ' + id + ' 类常见工作的插件',
      star: 1 + (id % 5),
      sortrank: id % 7,
      category: id % 5 === 0 ? 0 : 1 + (id % 4),
      add_time: '2024-' + String(1 + (id % 12)).padStart(2, '0') + '-' + String(1 + (id % 28)).padStart(2, '0'),
      v: '1.2.' + (id % 10),
      minv: '40.0',
      author: '开发者' + (id % 9),
      useof: id % 37 === 0,
      vpn: id % 7 === 0,
      chinese: id % 3 === 0,
      app: id % 11 === 0,
      free: id % 5 === 1,
      login: id % 6 === 0,
      video: id % 4 === 0 ? 1 : 0,
      tutorial: id % 9 === 0 ? 'https://www.orvana.example/article/' + id : '',
      link: id % 8 === 0 ? 'https://plugins.orvana.example/' + id : '',
    })
  }
  return records
}
