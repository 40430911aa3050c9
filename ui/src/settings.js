import base from '@settings'

// Test and try-out builds swap the outside hosts for the local fake service.
const fake = __ORVANA_FAKE_SERVICE__

const settings = fake
  ? { ...base, serviceHost: fake, downloadHost: fake, wechatQrHost: fake }
  : base

export default settings
