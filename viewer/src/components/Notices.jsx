export const NotConnected = () => <div class="notice not-connected">请确认Orvana客户端是否开启</div>;

export const Waiting = () => <div class="notice waiting">请在XD中选择要预览的画板</div>;
