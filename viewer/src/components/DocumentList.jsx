import { selectArtboard } from '../artboards.js';
import { decodeName } from '../names.js';

// The current document's artboards; picking one keeps the panel open.
export function DocumentList({ app }) {
  const { name, list } = app.doc.value;
  const entries = Array.isArray(list) ? list : [];
  const shown = app.img.value.guid;
  return (
    <div class="doc-list">
      <div class="backdrop" onClick={() => { app.listOpen.value = false; }} />
      <aside class="column">
        <header class="doc-name">{decodeName(name)}</header>
        <ul>
          {entries.map((entry, position) => (
            <li key={position} class={entry && entry.guid === shown ? 'entry current' : 'entry'}
              onClick={() => selectArtboard(app, position)}>
              {decodeName(entry && entry.name)}
            </li>
          ))}
        </ul>
      </aside>
    </div>
  );
}
