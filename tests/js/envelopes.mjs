// Envelopes written from the format's description rather than by the module, for the tests that
// need one the module writes only in special cases.
import { webcrypto } from 'node:crypto';

// A version-1 envelope (no purpose, 200,000 iterations) under any passphrase.
export async function sealV1(value, passphrase) {
  const { subtle } = webcrypto;
  const salt = webcrypto.getRandomValues(new Uint8Array(16));
  const iv = webcrypto.getRandomValues(new Uint8Array(12));
  const material = await subtle.importKey('raw', Buffer.from(passphrase), 'PBKDF2', false, ['deriveKey']);
  const key = await subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 200000 },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt'],
  );
  const ct = await subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, key, Buffer.from(JSON.stringify(value)));
  const b64 = (b) => Buffer.from(b).toString('base64');
  return JSON.stringify({
    v: 1,
    alg: 'PBKDF2-SHA256-AES-256-GCM',
    iter: 200000,
    salt: b64(salt),
    iv: b64(iv),
    ct: b64(new Uint8Array(ct)),
  });
}
