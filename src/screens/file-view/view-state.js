// What the inspector shows of the open file: the tab, the selected line of the raw view and the
// columns outlined on it. Parts draw from it and announce moves through it: `tab` when another
// tab is shown, `goto` when a line is to be brought into view and selected.
export const TABS = ['issues', 'entries', 'raw'];

export class InspectorView extends EventTarget {
  tab = 'issues';
  selectedLine = 0;
  highlight = null;

  // A fresh text: nothing selected.
  reset() {
    this.selectedLine = 0;
    this.highlight = null;
  }

  showTab(name) {
    this.tab = name;
    this.dispatchEvent(new CustomEvent('tab', { detail: { tab: name } }));
  }

  select(line, highlight) {
    this.selectedLine = line;
    this.highlight = highlight;
  }

  // Opens the raw tab on a line, outlining `highlight` ({ line, start, end }) or the whole line.
  goToLine(line, highlight) {
    this.select(line, highlight ?? { line });
    this.showTab('raw');
    this.dispatchEvent(new CustomEvent('goto', { detail: { line } }));
  }
}
