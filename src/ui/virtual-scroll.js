// Scroll geometry of virtualised lists of fixed-height rows: only the rows in view (and a few
// around them) exist, and a spacer gives the scroll box its range. A list taller than the engine
// lays out is capped, and the box's scroll range then maps linearly onto the rows' range, so the
// last scroll position shows the last row.

// 2^24 px keeps a margin under every engine's largest layout height (Chromium and WebKit about
// 2^25, Gecko about 1.8e7).
const SPACER_CAP = 2 ** 24;
let maxSpacer = 0;

// The tallest element this engine lays out, measured once, capped.
export function maxLayoutHeight() {
  if (maxSpacer) return maxSpacer;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;top:0;left:0;width:1px;height:1000000000px;visibility:hidden';
  document.body.append(probe);
  const measured = probe.getBoundingClientRect().height;
  probe.remove();
  maxSpacer = Math.max(22000, Math.min(SPACER_CAP, Math.floor(measured) || SPACER_CAP));
  return maxSpacer;
}

// `full` is the height of all rows, `spacer` the height laid out, `height` the box's; while the
// two are equal a scroll pixel is a row pixel (scale 1).
export function scrollGeometry(total, rowHeight, boxHeight) {
  const full = total * rowHeight;
  const spacer = Math.min(full, maxLayoutHeight());
  const range = Math.max(0, spacer - boxHeight);
  const fullRange = Math.max(0, full - boxHeight);
  return { total, full, spacer, height: boxHeight, scale: spacer === full || range === 0 ? 1 : fullRange / range };
}

export const toRows = (g, scrollTop) => (g.scale === 1 ? scrollTop : Math.min(g.full - g.height, scrollTop * g.scale));
export const toScroll = (g, rowsTop) => (g.scale === 1 ? rowsTop : rowsTop / g.scale);

// Draws the rows again once per frame while the box scrolls, and on a window resize while
// `shown()` holds.
export function redrawOnScroll(box, draw, shown) {
  let pending = false;
  box.addEventListener('scroll', () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      draw();
    });
  });
  window.addEventListener('resize', () => {
    if (shown()) draw();
  });
}
