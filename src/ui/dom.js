// The page's one way to put anything on screen: elements built node by node, so text from a
// file is always text and never markup.

export const $ = (selector) => document.querySelector(selector);

// Builds an element; strings among the children become text nodes, never markup. `text` sets
// the text content, `class` the class list; false, null and undefined leave an attribute out.
export function el(tag, attrs = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === 'class') node.className = value;
    else if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value === true ? '' : String(value));
  }
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    node.append(typeof child === 'string' ? document.createTextNode(child) : child);
  }
  return node;
}
