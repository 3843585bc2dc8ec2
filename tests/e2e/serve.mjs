// Serves src/ (or another folder) on 127.0.0.1 the way the desktop host does: the host's content security policy
// (with 'wasm-unsafe-eval' for the engine), script and wasm content types, and the start page
// for any path that names no file. Run directly to browse the page: node tests/e2e/serve.mjs [port] [folder]
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = fileURLToPath(new URL('../../src/', import.meta.url));

export const CSP =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; " +
  "img-src 'self' data:; connect-src 'self';";

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

async function readAsset(root, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const file = path.resolve(root, `.${path.posix.normalize(`/${rel}`)}`);
  if (file !== root && !file.startsWith(root)) return null;
  for (const candidate of [file, `${file}.html`, path.join(file, 'index.html')]) {
    try {
      const stat = await fs.stat(candidate);
      if (stat.isFile()) return { file: candidate, body: await fs.readFile(candidate) };
    } catch {
      // try the next form
    }
  }
  return null;
}

export function startServer({ root = ROOT, port = 0 } = {}) {
  const base = path.resolve(root) + path.sep;
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const asset = (await readAsset(base, url.pathname)) ?? (await readAsset(base, '/index.html'));
    if (!asset) {
      res.writeHead(404).end();
      return;
    }
    const ext = path.extname(asset.file).toLowerCase();
    const headers = {
      'Content-Type': TYPES[ext] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    };
    if (ext === '.html') headers['Content-Security-Policy'] = CSP;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : asset.body);
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolve({
        url: `http://127.0.0.1:${actual}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const root = process.argv[3] ? path.resolve(process.argv[3]) : ROOT;
  const { url } = await startServer({ root, port: Number(process.argv[2] ?? 8123) });
  console.log(`Serving ${root} at ${url}`);
}
