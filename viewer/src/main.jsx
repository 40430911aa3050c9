import { render } from 'preact';
import { App } from './components/App.jsx';
import { keepAwakeFromFirstTouch } from './keep-awake.js';
import { createConnection } from './socket.js';
import { createStore } from './store.js';
import './style.css';

const app = createStore(location.hostname);
keepAwakeFromFirstTouch();
createConnection(app, { hostname: location.hostname }).connect();
render(<App app={app} />, document.getElementById('app'));
