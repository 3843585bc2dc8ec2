// The sealed envelope: round trips, every refusal in the order the checks run, tampering, and
// envelopes built by hand with Node's webcrypto from the format's description (so the module
// cannot agree only with itself). Key derivations (600,000 iterations) cost a fraction of a
// second each, so sealed envelopes are made once and shared where that weakens nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { encryptVault, decryptVault } from '../../src/core/vault.js';

const { subtle } = webcrypto;
const LABEL = 'ACH-QUORVELLE';
const ALG = 'PBKDF2-SHA256-AES-256-GCM';
const M = {
  invalid: 'Passphrase is invalid or too long.',
  short: 'Passphrase must be at least 12 characters.',
  purpose: 'Invalid encryption purpose.',
  projects:
    'Project encryption requires a passphrase of at least 12 characters. Change the Payee Vault passphrase to enable encrypted project auto-save.',
  format: 'Invalid encrypted file format.',
  unsafe: 'Unsupported or unsafe encryption parameters.',
  legacy: 'Unsupported legacy vault parameters.',
  mismatch: 'Encrypted file is for a different purpose or uses unsupported parameters.',
  truncated: 'Encrypted data is truncated.',
  cannotOpen: 'Incorrect passphrase or corrupted encrypted data.',
};

const P4 = 'abcd';
const P11 = 'abcdefghijk';
const P12 = 'abcdefghijkl';
const P1024 = `${'é'.repeat(1000)}${'x'.repeat(24)}`; // 1,024 units, 2,024 UTF-8 bytes
const DATA = {
  name: 'Payroll – März',
  recipients: [{ name: 'Zoë 😀', amount: '12.50' }],
  step: 2,
  done: false,
  memo: null,
};

const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const bytesOf = (n, fill = 7) => new Uint8Array(n).fill(fill);
const fields = (text) => JSON.parse(text);
// The envelope text with some keys replaced (undefined drops a key).
const patched = (text, patch) => JSON.stringify({ ...fields(text), ...patch });

async function rejectsWith(promise, message) {
  await assert.rejects(promise, (err) => {
    assert.equal(err.message, message);
    return true;
  });
}

// Counts the module's key derivations inside one test.
function countDerivations(t) {
  return t.mock.method(crypto.subtle, 'deriveKey');
}

// What the format describes, written independently of the module.
async function nodeKey(passphraseBytes, salt, iterations) {
  const material = await subtle.importKey('raw', passphraseBytes, 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}
const nodeAad = (purpose, label = LABEL) => Buffer.from(`${label}|v2|${purpose}|600000`, 'utf8');

async function nodeSealV2(key, salt, plaintextBytes, purpose, label = LABEL) {
  const iv = webcrypto.getRandomValues(new Uint8Array(12));
  const ct = await subtle.encrypt(
    { name: 'AES-GCM', iv, additionalData: nodeAad(purpose, label), tagLength: 128 },
    key,
    plaintextBytes,
  );
  return JSON.stringify({
    v: 2,
    alg: ALG,
    kdf: 'PBKDF2',
    hash: 'SHA-256',
    iter: 600000,
    purpose,
    salt: b64(salt),
    iv: b64(iv),
    ct: b64(new Uint8Array(ct)),
  });
}

async function nodeOpenV2(text, passphrase) {
  const e = fields(text);
  const key = await nodeKey(Buffer.from(passphrase, 'utf8'), Buffer.from(e.salt, 'base64'), e.iter);
  const plain = await subtle.decrypt(
    { name: 'AES-GCM', iv: Buffer.from(e.iv, 'base64'), additionalData: nodeAad(e.purpose), tagLength: 128 },
    key,
    Buffer.from(e.ct, 'base64'),
  );
  return Buffer.from(plain);
}

// Sealed once, used by several tests below.
const [vaultEnv, projectsEnv, legacyEnv] = await Promise.all([
  encryptVault(DATA, P12),
  encryptVault(DATA, P1024, { purpose: 'projects' }),
  encryptVault(DATA, P11, { allowLegacyPassphrase: true }),
]);

const V2_SHAPE =
  /^\{"v":2,"alg":"PBKDF2-SHA256-AES-256-GCM","kdf":"PBKDF2","hash":"SHA-256","iter":600000,"purpose":"(vault|projects)","salt":"[A-Za-z0-9+/]{22}==","iv":"[A-Za-z0-9+/]{16}","ct":"[A-Za-z0-9+/=]+"\}$/;
const plainLength = Buffer.byteLength(JSON.stringify(DATA), 'utf8');

test('version 2 round trips for both purposes, with passphrases of 12 and 1,024 units', async () => {
  assert.equal(P1024.length, 1024);
  assert.equal(V2_SHAPE.exec(vaultEnv)[1], 'vault');
  assert.equal(V2_SHAPE.exec(projectsEnv)[1], 'projects');
  for (const text of [vaultEnv, projectsEnv]) {
    assert.equal(Buffer.from(fields(text).ct, 'base64').length, plainLength + 16);
  }
  assert.deepEqual(await decryptVault(vaultEnv, P12), DATA);
  assert.deepEqual(await decryptVault(vaultEnv, P12, { purpose: 'vault' }), DATA);
  assert.deepEqual(await decryptVault(projectsEnv, P1024, { purpose: 'projects' }), DATA);
});

test('version 1 for passphrases of 4 to 11 units with the legacy flag, opened for either purpose', async () => {
  const e = fields(legacyEnv);
  assert.deepEqual(Object.keys(e), ['v', 'alg', 'iter', 'salt', 'iv', 'ct']);
  assert.deepEqual([e.v, e.alg, e.iter], [1, ALG, 200000]);
  assert.match(
    legacyEnv,
    /^\{"v":1,"alg":"[^"]+","iter":200000,"salt":"[A-Za-z0-9+/]{22}==","iv":"[A-Za-z0-9+/]{16}","ct":"[A-Za-z0-9+/=]+"\}$/,
  );
  assert.deepEqual(await decryptVault(legacyEnv, P11), DATA);
  assert.deepEqual(await decryptVault(legacyEnv, P11, { purpose: 'projects' }), DATA);

  const four = await encryptVault([1, 'two'], P4, { allowLegacyPassphrase: true });
  assert.equal(fields(four).v, 1);
  assert.deepEqual(await decryptVault(four, P4, { purpose: 'vault' }), [1, 'two']);
});

test('the same value sealed twice differs; the flag never lowers a 12-unit passphrase to version 1', async () => {
  const again = await encryptVault(DATA, P12, { allowLegacyPassphrase: true });
  assert.match(again, V2_SHAPE);
  const [a, b] = [fields(vaultEnv), fields(again)];
  assert.notEqual(a.salt, b.salt);
  assert.notEqual(a.iv, b.iv);
  assert.notEqual(a.ct, b.ct);
  assert.deepEqual(await decryptVault(again, P12), DATA);
});

test('sealing refuses in order: passphrase, purpose, then (after deriving) a legacy passphrase for projects', async (t) => {
  const derive = countDerivations(t);
  const rows = [
    ['passphrase not text, purpose bad too', 12345678901234, { purpose: 'x' }, M.invalid],
    ['passphrase null', null, undefined, M.invalid],
    ['1,025 units', 'x'.repeat(1025), undefined, M.invalid],
    ['600 astral characters are 1,200 units', '😀'.repeat(600), undefined, M.invalid],
    ['11 units without the flag', P11, undefined, M.short],
    ['11 units without the flag, purpose bad too', P11, { purpose: 'x' }, M.short],
    ['3 units with the flag', 'abc', { allowLegacyPassphrase: true }, M.short],
    ['empty passphrase', '', { allowLegacyPassphrase: true }, M.short],
    ['unknown purpose', P12, { purpose: 'payees' }, M.purpose],
    ['purpose null', P12, { purpose: null }, M.purpose],
    ['legacy passphrase, unknown purpose', P11, { purpose: 'Vault', allowLegacyPassphrase: true }, M.purpose],
  ];
  for (const [why, passphrase, options, message] of rows) {
    await t.test(why, () => rejectsWith(encryptVault(DATA, passphrase, options), message));
  }
  assert.equal(derive.mock.callCount(), 0, 'no key is derived for these');

  await rejectsWith(encryptVault(DATA, P11, { purpose: 'projects', allowLegacyPassphrase: true }), M.projects);
  assert.equal(derive.mock.callCount(), 1, 'the project refusal comes after a full derivation');
});

// A well-formed version-2 envelope (its bytes are not a real seal: every row fails before
// decryption). Each row breaks its own check and usually a later one too, to show which runs first.
const FAKE = JSON.stringify({
  v: 2,
  alg: ALG,
  kdf: 'PBKDF2',
  hash: 'SHA-256',
  iter: 600000,
  purpose: 'vault',
  salt: b64(bytesOf(16)),
  iv: b64(bytesOf(12)),
  ct: b64(bytesOf(40)),
});
const BAD_SALT = 'AAAA AAAAAAAAAAAAAAAAAAA';

test('opening refuses in order, each message before any key derivation', async (t) => {
  const derive = countDerivations(t);
  const rows = [
    // [why, envelope text, { raw } value or patch of FAKE, passphrase, expected purpose, message]
    ['passphrase not text', 'not json', undefined, undefined, M.invalid],
    ['1,025 units', 'not json', 'x'.repeat(1025), undefined, M.invalid],
    ['600 astral characters', 'not json', '😀'.repeat(600), undefined, M.invalid],
    ['3 units, before a malformed text is parsed', 'not json', 'abc', undefined, M.short],
    ['empty passphrase', FAKE, '', undefined, M.short],
    ['not JSON', 'not json', P4, undefined, M.format],
    ['empty text', '', P12, undefined, M.format],
    ['JSON null', 'null', P12, undefined, M.format],
    ['a JSON list', `[${FAKE}]`, P12, undefined, M.format],
    ['a JSON string', JSON.stringify(FAKE), P12, undefined, M.format],
    ['not a text at all', { raw: fields(FAKE) }, P12, undefined, M.format],
    ['v as text', { v: '2', iter: 1, salt: BAD_SALT }, P12, undefined, M.format],
    ['v 3', { v: 3, iter: 1 }, P12, undefined, M.format],
    ['v missing', { v: undefined }, P12, undefined, M.format],
    ['alg differs', { alg: 'PBKDF2-SHA256-AES-128-GCM', iter: 1 }, P12, undefined, M.format],
    ['alg in lower case', { alg: ALG.toLowerCase() }, P12, undefined, M.format],
    ['iter 50,000 (v2)', { iter: 50000, purpose: 'other', salt: BAD_SALT }, P12, undefined, M.unsafe],
    ['iter 50,000 (v1)', { v: 1, iter: 50000 }, P12, undefined, M.unsafe],
    ['iter 99,999', { iter: 99999 }, P12, undefined, M.unsafe],
    ['iter 1,000,001', { v: 1, iter: 1000001 }, P12, undefined, M.unsafe],
    ['iter as text', { iter: '600000' }, P12, undefined, M.unsafe],
    ['iter fractional', { iter: 600000.5 }, P12, undefined, M.unsafe],
    ['iter 2^53', FAKE.replace('600000', '9007199254740992'), P12, undefined, M.unsafe],
    ['iter missing', { iter: undefined }, P12, undefined, M.unsafe],
    ['v1 with iter 600,000', { v: 1, iter: 600000, salt: BAD_SALT }, P12, undefined, M.legacy],
    ['v1 with iter 100,000', { v: 1, iter: 100000 }, P12, undefined, M.legacy],
    ['v1 with iter 1,000,000', { v: 1, iter: 1000000 }, P12, undefined, M.legacy],
    ['v2 with iter 200,000', { iter: 200000, salt: BAD_SALT }, P12, undefined, M.mismatch],
    ['v2 with iter 600,001', { iter: 600001 }, P12, undefined, M.mismatch],
    ['v2 with iter 1,000,000', { iter: 1000000 }, P12, undefined, M.mismatch],
    ['projects envelope opened as vault', { purpose: 'projects', salt: BAD_SALT }, P12, undefined, M.mismatch],
    ['vault envelope opened as projects', {}, P12, 'projects', M.mismatch],
    ['purpose missing', { purpose: undefined }, P12, 'vault', M.mismatch],
    ['unknown purpose, expected alike', { purpose: 'payees' }, P12, 'payees', M.mismatch],
    [
      'salt with a trailing line break',
      { salt: `${b64(bytesOf(16))}\n`, iv: 'x' },
      P12,
      undefined,
      'Invalid salt encoding.',
    ],
    ['salt in the URL-safe alphabet', { salt: 'AAAAAAAAAAAAAAAAAAAAA_==' }, P12, undefined, 'Invalid salt encoding.'],
    [
      'salt without its padding',
      { salt: b64(bytesOf(16)).replace(/=+$/, '') },
      P12,
      undefined,
      'Invalid salt encoding.',
    ],
    ['salt with a space', { salt: BAD_SALT }, P12, undefined, 'Invalid salt encoding.'],
    ['salt of padding only', { salt: '====' }, P12, undefined, 'Invalid salt encoding.'],
    ['salt as a number', { salt: 1234 }, P12, undefined, 'Invalid salt encoding.'],
    ['salt of 15 bytes', { salt: b64(bytesOf(15)), iv: 'x' }, P12, undefined, 'Invalid salt length.'],
    ['salt of 17 bytes', { salt: b64(bytesOf(17)) }, P12, undefined, 'Invalid salt length.'],
    ['IV missing', { iv: undefined, ct: '' }, P12, undefined, 'Invalid IV encoding.'],
    ['IV as a number', { iv: 12 }, P12, undefined, 'Invalid IV encoding.'],
    ['IV with a line break inside', { iv: 'BwcHBwcH\nBwcHBwcH' }, P12, undefined, 'Invalid IV encoding.'],
    ['IV of 16 bytes', { iv: b64(bytesOf(16)), ct: '!' }, P12, undefined, 'Invalid IV length.'],
    ['ciphertext with "=" inside', { ct: 'AAAA=AAA' }, P12, undefined, 'Invalid ciphertext encoding.'],
    ['ciphertext of a lone character group', { ct: 'A===' }, P12, undefined, 'Invalid ciphertext encoding.'],
    ['ciphertext of 5 characters', { ct: 'AAAAA' }, P12, undefined, 'Invalid ciphertext encoding.'],
    ['ciphertext with "-"', { ct: `${b64(bytesOf(30))}-AAA` }, P12, undefined, 'Invalid ciphertext encoding.'],
    ['ciphertext missing', { ct: undefined }, P12, undefined, 'Invalid ciphertext encoding.'],
    ['ciphertext empty', { ct: '' }, P12, undefined, M.truncated],
    ['ciphertext of 15 bytes', { ct: b64(bytesOf(15)) }, P12, undefined, M.truncated],
  ];
  for (const [why, envelope, passphrase, purpose, message] of rows) {
    const text = typeof envelope === 'string' ? envelope : 'raw' in envelope ? envelope.raw : patched(FAKE, envelope);
    await t.test(why, () => rejectsWith(decryptVault(text, passphrase, purpose && { purpose }), message));
  }
  assert.equal(derive.mock.callCount(), 0);
});

test('a changed ciphertext, tag, salt, IV, purpose or passphrase never opens', { concurrency: true }, async (t) => {
  const e = fields(vaultEnv);
  const flip = (value, at) => {
    const bytes = Buffer.from(value, 'base64');
    bytes[at < 0 ? bytes.length + at : at] ^= 1;
    return bytes.toString('base64');
  };
  const cases = [
    ['first ciphertext byte', patched(vaultEnv, { ct: flip(e.ct, 0) }), P12, 'vault'],
    ['last tag byte', patched(vaultEnv, { ct: flip(e.ct, -1) }), P12, 'vault'],
    ['salt', patched(vaultEnv, { salt: flip(e.salt, 5) }), P12, 'vault'],
    ['IV', patched(vaultEnv, { iv: flip(e.iv, 11) }), P12, 'vault'],
    ['purpose edited to projects and opened as projects', patched(vaultEnv, { purpose: 'projects' }), P12, 'projects'],
    ['passed off as version 1 (no associated data)', patched(vaultEnv, { v: 1, iter: 200000 }), P12, 'vault'],
    [
      'ciphertext cut to its 16-byte tag',
      patched(vaultEnv, { ct: Buffer.from(e.ct, 'base64').subarray(-16).toString('base64') }),
      P12,
      'vault',
    ],
    ['wrong passphrase', vaultEnv, `${P12}m`, 'vault'],
    ['legacy envelope, one ciphertext bit', patched(legacyEnv, { ct: flip(fields(legacyEnv).ct, 3) }), P11, 'projects'],
  ];
  const derive = countDerivations(t);
  await Promise.all(
    cases.map(([why, text, passphrase, purpose]) =>
      t.test(why, () => rejectsWith(decryptVault(text, passphrase, { purpose }), M.cannotOpen)),
    ),
  );
  assert.equal(derive.mock.callCount(), cases.length, 'each fails only after a full derivation');
  // The iteration count cannot change unnoticed either: any other count is refused before
  // decryption (see the table above), and the count is bound into the associated data.
});

test('key order, unread and extra keys, 6e5 and the left-over bits of base64 do not matter', async () => {
  const e = fields(vaultEnv);
  // The salt's final "xy==" group carries four unused bits in y: set one.
  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const y = ALPHABET.indexOf(e.salt[21]);
  const salt = `${e.salt.slice(0, 21)}${ALPHABET[y ^ 1]}==`;
  assert.notEqual(salt, e.salt);
  const reordered = JSON.stringify({
    ct: e.ct,
    extra: [1],
    iv: e.iv,
    salt,
    purpose: e.purpose,
    iter: 0,
    alg: e.alg,
    v: 2,
  }).replace('"iter":0', '"iter":6e5');
  assert.deepEqual(await decryptVault(reordered, P12), DATA);
});

test('an envelope built with Node webcrypto from the format opens; one the module seals opens in Node', async (t) => {
  // A lone surrogate enters the derivation as U+FFFD.
  const typed = 'pass \uD800 phrase 😀 é';
  const bytes = Buffer.from('pass \uFFFD phrase 😀 é', 'utf8');
  assert.equal(nodeAad('vault').length, 29);
  assert.equal(nodeAad('projects').length, 32);
  const salt = webcrypto.getRandomValues(new Uint8Array(16));
  const key = await nodeKey(bytes, salt, 600000);
  const value = { payees: [{ name: 'Åsa', routing: '011000015' }], note: '"quoted" \u2028' };

  await t.test('sealed in Node, opened by the module', async () => {
    const text = await nodeSealV2(key, salt, Buffer.from(JSON.stringify(value), 'utf8'), 'projects');
    assert.deepEqual(await decryptVault(text, typed, { purpose: 'projects' }), value);
  });
  await t.test('sealed under another label: never opens', async () => {
    const text = await nodeSealV2(key, salt, Buffer.from(JSON.stringify(value), 'utf8'), 'vault', 'ACH-QUORVELLX');
    await rejectsWith(decryptVault(text, typed), M.cannotOpen);
  });
  await t.test('an authentic plaintext that is not strict UTF-8 or not JSON', async () => {
    // A replacing decoder would read the first as the JSON text "\uFFFD" and open it.
    for (const plain of [Buffer.from([0x22, 0xff, 0x22]), Buffer.from('{"a":1', 'utf8')]) {
      const text = await nodeSealV2(key, salt, plain, 'vault');
      await rejectsWith(decryptVault(text, typed), M.cannotOpen);
    }
  });
  await t.test('sealed by the module, opened in Node: compact JSON, raw UTF-8', async () => {
    const expected = Buffer.from(JSON.stringify(DATA), 'utf8');
    assert.deepEqual(await nodeOpenV2(vaultEnv, P12), expected);
    assert.deepEqual(await nodeOpenV2(projectsEnv, P1024), expected);
  });
});
