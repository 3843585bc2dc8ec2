// The sealed envelope: any JSON value sealed under a passphrase into a self-describing JSON text,
// and opened again. PBKDF2-HMAC-SHA-256 derives an AES-256-GCM key from the passphrase; version 2
// binds the purpose and the iteration count into the associated data, so an envelope sealed for
// one use cannot be passed off as another. Version 1 (no purpose, fewer iterations) is still
// opened, and written only for a vault whose owner kept a passphrase of 4 to 11 characters.
//
//   encryptVault(data, passphrase, { purpose = 'vault', allowLegacyPassphrase = false })
//   decryptVault(envelopeJson, passphrase, { purpose = 'vault' })
//
// Everything comes from Web Crypto (globalThis.crypto); no key is cached or kept between calls.

const CURRENT_ITERATIONS = 600000;
const LEGACY_ITERATIONS = 200000;
const MIN_PASSPHRASE_LENGTH = 12;
const LEGACY_MIN_PASSPHRASE_LENGTH = 4;
const MAX_PASSPHRASE_LENGTH = 1024;
const MIN_ITERATIONS = 100000;
const MAX_ITERATIONS = 1000000;

const ALG = 'PBKDF2-SHA256-AES-256-GCM';
const PURPOSES = ['vault', 'projects'];
// Heads the associated data of every version-2 envelope; changing it locks out every envelope
// ever sealed.
const AAD_LABEL = 'ACH-QUORVELLE';
const SALT_BYTES = 16;
const IV_BYTES = 12;
const TAG_BYTES = 16;

const MESSAGES = {
  passphraseInvalid: 'Passphrase is invalid or too long.',
  passphraseShort: `Passphrase must be at least ${MIN_PASSPHRASE_LENGTH} characters.`,
  purpose: 'Invalid encryption purpose.',
  projectsNeedLongPassphrase:
    'Project encryption requires a passphrase of at least 12 characters. ' +
    'Change the Payee Vault passphrase to enable encrypted project auto-save.',
  format: 'Invalid encrypted file format.',
  unsafeParameters: 'Unsupported or unsafe encryption parameters.',
  legacyParameters: 'Unsupported legacy vault parameters.',
  purposeMismatch: 'Encrypted file is for a different purpose or uses unsupported parameters.',
  encoding: (label) => `Invalid ${label} encoding.`,
  length: (label) => `Invalid ${label} length.`,
  truncated: 'Encrypted data is truncated.',
  cannotOpen: 'Incorrect passphrase or corrupted encrypted data.',
};

// Neither carries anything from one call to the next. The decoder is strict (a bad byte
// sequence throws) and keeps a leading byte-order mark, so only exact JSON opens.
const utf8 = new TextEncoder();
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// ---------------------------------------------------------------------------------------------
// Base64 (standard alphabet, "=" padding), written out because atob/btoa accept more than the
// envelope allows (white space, missing padding) and work on binary strings.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const PAD = 61; // '='

// Tables made per call (they are tiny), so the module keeps nothing between calls.
function encodeTable() {
  const codes = new Uint8Array(64);
  for (let i = 0; i < 64; i++) codes[i] = ALPHABET.charCodeAt(i);
  return codes;
}

// Each ASCII code's value in the alphabet, -1 for every other character.
function decodeTable() {
  const values = new Int8Array(128).fill(-1);
  for (let i = 0; i < 64; i++) values[ALPHABET.charCodeAt(i)] = i;
  return values;
}

function toBase64(bytes) {
  const codes = encodeTable();
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = codes[n >>> 18];
    out[o++] = codes[(n >>> 12) & 63];
    out[o++] = codes[(n >>> 6) & 63];
    out[o++] = codes[n & 63];
  }
  const rest = bytes.length - i;
  if (rest > 0) {
    const n = (bytes[i] << 16) | (rest === 2 ? bytes[i + 1] << 8 : 0);
    out[o++] = codes[n >>> 18];
    out[o++] = codes[(n >>> 12) & 63];
    out[o++] = rest === 2 ? codes[(n >>> 6) & 63] : PAD;
    out[o++] = PAD;
  }
  return strictUtf8.decode(out);
}

// Whole groups of four, the last one optionally "xx==" or "xxx="; nothing else. Bits left over
// in a padded group are ignored.
function fromBase64(value, expectedLength, label) {
  if (typeof value !== 'string' || value.length % 4 !== 0) throw new Error(MESSAGES.encoding(label));
  let pad = 0;
  if (value.endsWith('==')) pad = 2;
  else if (value.endsWith('=')) pad = 1;
  const values = decodeTable();
  const sextet = (at) => {
    const c = value.charCodeAt(at);
    return c < 128 ? values[c] : -1;
  };
  const bytes = new Uint8Array((value.length / 4) * 3 - pad);
  let o = 0;
  for (let i = 0; i < value.length; i += 4) {
    const last = i + 4 === value.length;
    const a = sextet(i);
    const b = sextet(i + 1);
    const c = last && pad === 2 ? 0 : sextet(i + 2);
    const d = last && pad >= 1 ? 0 : sextet(i + 3);
    if ((a | b | c | d) < 0) throw new Error(MESSAGES.encoding(label));
    const n = (a << 18) | (b << 12) | (c << 6) | d;
    bytes[o++] = n >>> 16;
    if (o < bytes.length) bytes[o++] = (n >>> 8) & 255;
    if (o < bytes.length) bytes[o++] = n & 255;
  }
  if (expectedLength !== undefined && bytes.length !== expectedLength) throw new Error(MESSAGES.length(label));
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Passphrase and key

// Lengths count UTF-16 code units, as everywhere on the page.
function validatePassphrase(passphrase, { allowLegacyPassphrase }) {
  if (typeof passphrase !== 'string' || passphrase.length > MAX_PASSPHRASE_LENGTH) {
    throw new Error(MESSAGES.passphraseInvalid);
  }
  const min = allowLegacyPassphrase ? LEGACY_MIN_PASSPHRASE_LENGTH : MIN_PASSPHRASE_LENGTH;
  if (passphrase.length < min) throw new Error(MESSAGES.passphraseShort);
}

// A fresh, non-extractable key for one seal or open. The encoder turns a lone surrogate into
// U+FFFD, so such a passphrase derives the same key on every platform that follows UTF-8.
async function deriveKey(passphrase, salt, iterations) {
  const material = await crypto.subtle.importKey('raw', utf8.encode(passphrase), 'PBKDF2', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

// "ACH-QUORVELLE|v2|<purpose>|<iterations>": not stored, rebuilt on opening.
function associatedData(purpose, iterations) {
  return utf8.encode([AAD_LABEL, 'v2', purpose, String(iterations)].join('|'));
}

// ---------------------------------------------------------------------------------------------
// Sealing and opening

export async function encryptVault(data, passphrase, options) {
  const { purpose = 'vault', allowLegacyPassphrase = false } = options ?? {};
  validatePassphrase(passphrase, { allowLegacyPassphrase: allowLegacyPassphrase === true });
  if (!PURPOSES.includes(purpose)) throw new Error(MESSAGES.purpose);

  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const legacy = passphrase.length < MIN_PASSPHRASE_LENGTH;
  const iter = legacy ? LEGACY_ITERATIONS : CURRENT_ITERATIONS;
  const key = await deriveKey(passphrase, salt, iter);
  const json = JSON.stringify(data);
  // undefined, a function or a symbol have no JSON text; anything else JSON refuses throws there.
  if (json === undefined) throw new TypeError('The value to seal has no JSON form.');
  const plaintext = utf8.encode(json);
  if (legacy && purpose === 'projects') throw new Error(MESSAGES.projectsNeedLongPassphrase);

  if (legacy) {
    const ct = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: TAG_BYTES * 8 }, key, plaintext);
    return JSON.stringify({
      v: 1,
      alg: ALG,
      iter,
      salt: toBase64(salt),
      iv: toBase64(iv),
      ct: toBase64(new Uint8Array(ct)),
    });
  }
  const ct = await crypto.subtle.encrypt(
    { name: 'AES-GCM', iv, additionalData: associatedData(purpose, iter), tagLength: TAG_BYTES * 8 },
    key,
    plaintext,
  );
  return JSON.stringify({
    v: 2,
    alg: ALG,
    kdf: 'PBKDF2',
    hash: 'SHA-256',
    iter,
    purpose,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ct: toBase64(new Uint8Array(ct)),
  });
}

// Every cheap check runs before the key derivation, so a malformed envelope fails at once.
export async function decryptVault(envelopeJson, passphrase, options) {
  const { purpose = 'vault' } = options ?? {};
  validatePassphrase(passphrase, { allowLegacyPassphrase: true });

  if (typeof envelopeJson !== 'string') throw new Error(MESSAGES.format);
  let envelope;
  try {
    envelope = JSON.parse(envelopeJson);
  } catch {
    throw new Error(MESSAGES.format);
  }
  if (typeof envelope !== 'object' || envelope === null || Array.isArray(envelope)) throw new Error(MESSAGES.format);
  const { v, alg, iter } = envelope;
  if ((v !== 1 && v !== 2) || alg !== ALG) throw new Error(MESSAGES.format);
  if (!Number.isSafeInteger(iter) || iter < MIN_ITERATIONS || iter > MAX_ITERATIONS) {
    throw new Error(MESSAGES.unsafeParameters);
  }
  if (v === 1 && iter !== LEGACY_ITERATIONS) throw new Error(MESSAGES.legacyParameters);
  if (
    v === 2 &&
    (iter !== CURRENT_ITERATIONS || envelope.purpose !== purpose || !PURPOSES.includes(envelope.purpose))
  ) {
    throw new Error(MESSAGES.purposeMismatch);
  }

  const salt = fromBase64(envelope.salt, SALT_BYTES, 'salt');
  const iv = fromBase64(envelope.iv, IV_BYTES, 'IV');
  const ct = fromBase64(envelope.ct, undefined, 'ciphertext');
  if (ct.length < TAG_BYTES) throw new Error(MESSAGES.truncated);

  const key = await deriveKey(passphrase, salt, iter);
  const params = { name: 'AES-GCM', iv, tagLength: TAG_BYTES * 8 };
  if (v === 2) params.additionalData = associatedData(purpose, iter);
  try {
    const plaintext = await crypto.subtle.decrypt(params, key, ct);
    return JSON.parse(strictUtf8.decode(plaintext));
  } catch {
    throw new Error(MESSAGES.cannotOpen);
  }
}
