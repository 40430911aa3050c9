// Artboard and document names arrive percent-encoded. Runs of escapes that do
// not decode (malformed escapes, broken UTF-8) are shown as they are.
export function decodeName(name) {
  const text = typeof name === 'string' ? name : name == null ? '' : String(name);
  return text.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
}
