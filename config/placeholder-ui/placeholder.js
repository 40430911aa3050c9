// Stands in for the desktop interface until its build is part of the tree:
// shows what the host reports, through the same bridge the interface uses.
const host = window.__ORVANA__;
const show = (id, text) => {
  document.getElementById(id).textContent = text;
};

if (!host) {
  show('version', '（无宿主桥接）');
} else {
  host.listen('pluginConnect', ({ payload }) => show('preview', payload ? '已连接' : 'Adobe XD 插件未连接'));
  let abouts = 0;
  host.listen('show_about', () => show('about', String(++abouts)));
  host.call('app', 'getVersion').then((version) => show('version', version), (error) => show('version', error));
  host.call('os', 'type').then((type) => show('os', type), (error) => show('os', error));
  host.invoke('get_local_ip').then(
    (addresses) => show('addresses', addresses.map((address) => `http://${address}:31028`).join('  ') || '无'),
    (error) => show('addresses', error),
  );
}
