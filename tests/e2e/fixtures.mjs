// Small ACH texts for the page tests, written record by record with correct control totals,
// so that each fixture carries only the fault (or the content) a test is about.
import fs from 'node:fs';
import path from 'node:path';
import { SRC } from './helpers.mjs';

const pad = (s, n) => String(s).padEnd(n).slice(0, n);
const zp = (v, n) => String(v).padStart(n, '0').slice(-n);

export function sample(name) {
  return fs.readFileSync(path.join(SRC, 'samples', name), 'utf8');
}

// Routing numbers with valid check digits, taken in turn by the entries of a fixture.
const ROUTINGS = ['021000021', '111000614', '321070780', '071000013', '121000358', '026009593'];
const DEBIT_CODES = new Set(['27', '37', '47', '55']);

export function buildAch({ destName = 'JPMORGAN CHASE', originName = 'ACME WIDGETS INC', batches }) {
  const records = [
    '1' +
      '01' +
      ' 021000021' +
      '1234567890' +
      '261127' +
      '0915' +
      'A' +
      '094' +
      '10' +
      '1' +
      pad(destName, 23) +
      pad(originName, 23) +
      pad('', 8),
  ];
  let trace = 0;
  let fileCount = 0;
  let fileHash = 0;
  let fileDebit = 0;
  let fileCredit = 0;
  batches.forEach((batch, b) => {
    const company = batch.companyName ?? 'ACME WIDGETS INC';
    const sec = batch.sec ?? 'PPD';
    const serviceClass = batch.serviceClass ?? '220';
    const number = zp(b + 1, 7);
    records.push(
      '5' +
        serviceClass +
        pad(company, 16) +
        pad('', 20) +
        '1234567890' +
        sec +
        pad(batch.description ?? 'PAYROLL', 10) +
        pad('', 6) +
        (batch.effective ?? '261201') +
        '   ' +
        '1' +
        '02100002' +
        number,
    );
    let count = 0;
    let hash = 0;
    let debit = 0;
    let credit = 0;
    for (const e of batch.entries) {
      trace += 1;
      const code = e.code ?? '22';
      const routing = e.routing ?? ROUTINGS[trace % ROUTINGS.length];
      const addenda = e.addenda === undefined ? [] : [e.addenda];
      records.push(
        '6' +
          code +
          routing +
          pad(e.account ?? `ACCT${zp(trace, 8)}`, 17) +
          zp(e.cents ?? 10000 + trace, 10) +
          pad(e.id ?? `EMP${zp(trace, 5)}`, 15) +
          pad(e.name ?? `EMPLOYEE ${trace}`, 22) +
          '  ' +
          (addenda.length ? '1' : '0') +
          '02100002' +
          zp(trace, 7),
      );
      addenda.forEach((text, i) => records.push('7' + '05' + pad(text, 80) + zp(i + 1, 4) + zp(trace, 7)));
      count += 1 + addenda.length;
      hash += Number(routing.slice(0, 8));
      if (DEBIT_CODES.has(code)) debit += e.cents ?? 10000 + trace;
      else credit += e.cents ?? 10000 + trace;
    }
    records.push(
      '8' +
        serviceClass +
        zp(count, 6) +
        zp(hash % 1e10, 10) +
        zp(debit, 12) +
        zp(credit, 12) +
        '1234567890' +
        pad('', 19) +
        pad('', 6) +
        '02100002' +
        number,
    );
    fileCount += count;
    fileHash += hash;
    fileDebit += debit;
    fileCredit += credit;
  });
  const blocks = Math.ceil((records.length + 1) / 10);
  records.push(
    '9' +
      zp(batches.length, 6) +
      zp(blocks, 6) +
      zp(fileCount, 8) +
      zp(fileHash % 1e10, 10) +
      zp(fileDebit, 12) +
      zp(fileCredit, 12) +
      pad('', 39),
  );
  while (records.length % 10 !== 0) records.push('9'.repeat(94));
  for (const r of records) if (r.length !== 94) throw new Error(`fixture record of ${r.length} characters: ${r}`);
  return records.join('\r\n') + '\r\n';
}

// n plain credit entries, named so that each one can be found by search.
export function entries(n, from = 0) {
  return Array.from({ length: n }, (_, i) => ({ name: `PAYEE ${from + i + 1}` }));
}

export const PAIN001 = `<?xml version="1.0" encoding="UTF-8" ?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:pain.001.001.03">
  <CstmrCdtTrfInitn>
    <GrpHdr><MsgId>M1</MsgId><NbOfTxs>2</NbOfTxs></GrpHdr>
    <PmtInf>
      <PmtInfId>P1</PmtInfId>
      <PmtTpInf><LclInstrm><Cd>PPD</Cd></LclInstrm><CtgyPurp><Prtry>PAYROLL</Prtry></CtgyPurp></PmtTpInf>
      <ReqdExctnDt>2026-12-01</ReqdExctnDt>
      <Dbtr><Nm>ACME WIDGETS INC</Nm><Id><OrgId><Othr><Id>1234567890</Id></Othr></OrgId></Id></Dbtr>
      <DbtrAgt><FinInstnId><ClrSysMmbId><MmbId>021000021</MmbId></ClrSysMmbId></FinInstnId></DbtrAgt>
      <CdtTrfTxInf>
        <PmtId><EndToEndId>E2E-1</EndToEndId></PmtId>
        <Amt><InstdAmt Ccy="USD">1250.00</InstdAmt></Amt>
        <CdtrAgt><FinInstnId><ClrSysMmbId><MmbId>111000614</MmbId></ClrSysMmbId></FinInstnId></CdtrAgt>
        <Cdtr><Nm>JANE DOE</Nm></Cdtr>
        <CdtrAcct><Id><Othr><Id>9876543210</Id></Othr></Id></CdtrAcct>
      </CdtTrfTxInf>
      <CdtTrfTxInf>
        <PmtId><EndToEndId>E2E-2</EndToEndId></PmtId>
        <Amt><InstdAmt Ccy="USD">75.10</InstdAmt></Amt>
        <CdtrAgt><FinInstnId><ClrSysMmbId><MmbId>321070780</MmbId></ClrSysMmbId></FinInstnId></CdtrAgt>
        <Cdtr><Nm>JOHN SMITH</Nm></Cdtr>
        <CdtrAcct><Id><Othr><Id>55500011</Id></Othr></Id></CdtrAcct>
      </CdtTrfTxInf>
    </PmtInf>
  </CstmrCdtTrfInitn>
</Document>
`;
