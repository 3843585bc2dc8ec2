// The page's import graph keeps the layout's rules: no circle among its modules, no screen
// importing another screen, models that reach only the engine's facades, and screens wired by
// the entry module alone. The graph is read from the sources (static and dynamic imports).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SRC = fileURLToPath(new URL('../../src/', import.meta.url));

// import x from '…', import '…', export … from '…' (static), and import('…') (at run time)
const IMPORT =
  /(?:\bimport\s*(?:[\w*{}\s,$]+\s*from\s*)?|\bexport\s*[\w*{}\s,$]+\s*from\s*|\bimport\s*(\()\s*)['"]([^'"]+)['"]/g;

function pageModules(dir = SRC) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...pageModules(full));
    else if (entry.name.endsWith('.js')) found.push(path.relative(SRC, full).split(path.sep).join('/'));
  }
  return found;
}

// Module → the modules it imports, as paths relative to src/ (`staticOnly`: leaving out imports
// at run time). The facades in core/ are leaves: they are the engine's build output and its
// wrappers, not the page's own structure.
function readGraph({ staticOnly = false } = {}) {
  const graph = new Map();
  for (const module of pageModules()) {
    if (module.startsWith('core/')) continue;
    const source = readFileSync(path.join(SRC, module), 'utf8').replace(/^\s*\/\/.*$/gm, '');
    const imports = [];
    for (const [, dynamic, specifier] of source.matchAll(IMPORT)) {
      if (staticOnly && dynamic) continue;
      assert.ok(specifier.startsWith('.'), `${module} imports ${specifier}: the page imports by relative path only`);
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(module), specifier));
      assert.ok(existsSync(path.join(SRC, target)), `${module} imports ${specifier}, which does not exist`);
      imports.push(target);
    }
    graph.set(module, imports);
  }
  return graph;
}

// The first circle found, as the list of modules around it, or null.
export function findCircle(graph) {
  const state = new Map(); // module → 'open' while on the path, 'done' after
  const stack = [];
  function visit(module) {
    state.set(module, 'open');
    stack.push(module);
    for (const next of graph.get(module) ?? []) {
      if (state.get(next) === 'open') return [...stack.slice(stack.indexOf(next)), next];
      if (!state.has(next)) {
        const circle = visit(next);
        if (circle) return circle;
      }
    }
    stack.pop();
    state.set(module, 'done');
    return null;
  }
  for (const module of graph.keys()) {
    if (state.has(module)) continue;
    const circle = visit(module);
    if (circle) return circle;
  }
  return null;
}

// screens/file-view/issues.js → "inspector"; screens/dashboard.js → "dashboard".
const screenOf = (module) => (module.startsWith('screens/') ? module.split('/')[1].replace(/\.js$/, '') : null);
const layerOf = (module) => (module.includes('/') ? module.split('/')[0] : module);

// Every import that breaks a rule of the layout, as "from → to: rule".
export function ruleBreaks(graph) {
  const breaks = [];
  for (const [from, imports] of graph) {
    for (const to of imports) {
      const layer = layerOf(from);
      const target = layerOf(to);
      if (target === 'screens' && layer === 'screens' && screenOf(from) !== screenOf(to)) {
        breaks.push(`${from} → ${to}: a screen never imports another screen`);
      } else if (target === 'screens' && layer !== 'screens' && from !== 'main.js') {
        breaks.push(`${from} → ${to}: only main.js wires screens in`);
      }
      if (layer === 'model' && target !== 'core')
        breaks.push(`${from} → ${to}: models import only the engine's facades`);
      if (
        (layer === 'ui' || layer === 'platform') &&
        (target === 'screens' || target === 'model' || to === 'main.js')
      ) {
        breaks.push(`${from} → ${to}: helpers and the platform know no screen or model`);
      }
      if (to === 'main.js') breaks.push(`${from} → ${to}: nothing imports the entry module`);
    }
  }
  return breaks;
}

test('the page has no import circle and keeps the layout rules', () => {
  const graph = readGraph();
  assert.ok(graph.has('main.js'), 'the entry module exists');
  assert.ok(graph.size > 10, `the page's modules were found (${graph.size})`);
  assert.equal(findCircle(graph)?.join(' → ') ?? null, null);
  assert.deepEqual(ruleBreaks(graph), []);
});

// Every module `from` reaches through the graph.
function reachable(graph, from) {
  const seen = new Set([from]);
  const todo = [from];
  while (todo.length > 0) {
    for (const next of graph.get(todo.pop()) ?? []) {
      if (seen.has(next)) continue;
      seen.add(next);
      todo.push(next);
    }
  }
  return seen;
}

// The engine's facades wait for the WebAssembly module: when it fails to load, every module that
// imports them, statically and at any depth, never runs. The entry module must run to say so.
test('main.js reaches the engine only through imports at run time', () => {
  const reached = [...reachable(readGraph({ staticOnly: true }), 'main.js')];
  assert.deepEqual(
    reached.filter((module) => module.startsWith('core/')),
    [],
    reached.join(', '),
  );
});

test('index.html loads the entry module and nothing else', () => {
  const html = readFileSync(path.join(SRC, 'index.html'), 'utf8');
  const scripts = [...html.matchAll(/<script\b[^>]*>/g)].map(([tag]) => tag);
  assert.deepEqual(scripts, ['<script type="module" src="main.js">']);
});

test('the checks find circles and forbidden imports in made-up graphs', () => {
  const cases = [
    [{ 'a.js': ['b.js'], 'b.js': ['c.js'], 'c.js': ['a.js'] }, 'a.js → b.js → c.js → a.js', []],
    [{ 'ui/x.js': ['ui/x.js'] }, 'ui/x.js → ui/x.js', []],
    [{ 'main.js': ['screens/a.js', 'screens/b/index.js'], 'screens/b/index.js': ['screens/b/part.js'] }, null, []],
    [
      { 'screens/a.js': ['screens/b/index.js'] },
      null,
      ['screens/a.js → screens/b/index.js: a screen never imports another screen'],
    ],
    [
      { 'model/m.js': ['ui/dom.js', 'core/ach.js'], 'ui/dom.js': ['screens/a.js'] },
      null,
      [
        "model/m.js → ui/dom.js: models import only the engine's facades",
        'ui/dom.js → screens/a.js: only main.js wires screens in',
        'ui/dom.js → screens/a.js: helpers and the platform know no screen or model',
      ],
    ],
  ];
  for (const [edges, circle, breaks] of cases) {
    const graph = new Map(Object.entries(edges));
    assert.equal(findCircle(graph)?.join(' → ') ?? null, circle, JSON.stringify(edges));
    assert.deepEqual(ruleBreaks(graph), breaks, JSON.stringify(edges));
  }
});
