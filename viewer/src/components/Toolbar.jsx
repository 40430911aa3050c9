import { currentPosition, listLength, showNext, showPrevious } from '../artboards.js';
import { resetView } from '../store.js';
import { zoomPercent } from '../zoom.js';
import { ArrowLeftCircle, ArrowRightCircle, ListIcon, ResetIcon } from './icons.jsx';

export function Toolbar({ app }) {
  const zoom = app.zoom.value;
  return (
    <nav class="toolbar">
      <button type="button" class="cell" aria-label="上一个画板" onClick={() => showPrevious(app)}>
        <ArrowLeftCircle />
      </button>
      <button type="button" class="cell zoom" aria-label="恢复原始大小" onClick={() => resetView(app)}>
        <span>{zoomPercent(zoom)}</span>
        {zoom !== 1 && <ResetIcon />}
      </button>
      <div class="cell position">
        {currentPosition(app) + 1}/{listLength(app)}
      </div>
      <button type="button" class="cell" aria-label="画板列表" onClick={() => { app.listOpen.value = true; }}>
        <ListIcon />
      </button>
      <button type="button" class="cell" aria-label="下一个画板" onClick={() => showNext(app)}>
        <ArrowRightCircle />
      </button>
    </nav>
  );
}
