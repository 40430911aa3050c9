import { DocumentList } from './DocumentList.jsx';
import { NotConnected, Waiting } from './Notices.jsx';
import { Stage } from './Stage.jsx';
import { Toolbar } from './Toolbar.jsx';

export function App({ app }) {
  if (!app.connected.value) return <NotConnected />;
  return (
    <>
      <Stage app={app} />
      {app.img.value.time === undefined && <Waiting />}
      {app.listOpen.value && <DocumentList app={app} />}
      {app.isMenu.value && <Toolbar app={app} />}
    </>
  );
}
