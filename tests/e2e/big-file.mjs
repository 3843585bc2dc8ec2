// A large valid ACH file built inside the page (no transfer of a hundred megabytes from the test
// process), and loaded as a fresh file. Batches of at most 100,000 credit entries to one routing
// number, so every control total is a product.
export function loadBigFile(page, entryCount, name = 'big.ach') {
  return page.evaluate(
    async ([count, fileName]) => {
      const pad = (s, n) => String(s).padEnd(n).slice(0, n);
      const zp = (v, n) => String(v).padStart(n, '0').slice(-n);
      const PER_BATCH = 100000;
      const CENTS = 1000;
      const ROUTING = '021000021';
      const records = [
        '101' +
          ' 021000021' +
          '1234567890' +
          '261127' +
          '0915' +
          'A' +
          '094' +
          '10' +
          '1' +
          pad('JPMORGAN CHASE', 23) +
          pad('ACME WIDGETS INC', 23) +
          pad('', 8),
      ];
      let done = 0;
      let batches = 0;
      while (done < count) {
        const n = Math.min(PER_BATCH, count - done);
        batches += 1;
        const number = zp(batches, 7);
        records.push(
          '5220' +
            pad('ACME WIDGETS INC', 16) +
            pad('', 20) +
            '1234567890PPD' +
            pad('PAYROLL', 10) +
            pad('', 6) +
            '261201   1' +
            '02100002' +
            number,
        );
        for (let i = 1; i <= n; i++) {
          const seq = done + i;
          records.push(
            '622' +
              ROUTING +
              pad(`ACCT${seq}`, 17) +
              zp(CENTS, 10) +
              pad(`EMP${seq}`, 15) +
              pad(`PAYEE ${seq}`, 22) +
              '  0' +
              '02100002' +
              zp(seq, 7),
          );
        }
        const hash = (n * Number(ROUTING.slice(0, 8))) % 1e10;
        records.push(
          '8220' +
            zp(n, 6) +
            zp(hash, 10) +
            zp(0, 12) +
            zp(n * CENTS, 12) +
            '1234567890' +
            pad('', 25) +
            '02100002' +
            number,
        );
        done += n;
      }
      const blocks = Math.ceil((records.length + 1) / 10);
      const hash = (count * Number(ROUTING.slice(0, 8))) % 1e10;
      records.push(
        '9' +
          zp(batches, 6) +
          zp(blocks, 6) +
          zp(count, 8) +
          zp(hash, 10) +
          zp(0, 12) +
          zp(count * CENTS, 12) +
          pad('', 39),
      );
      while (records.length % 10 !== 0) records.push('9'.repeat(94));
      const text = records.join('\r\n') + '\r\n';
      const { file } = await (await import('./main.js')).page;
      const started = performance.now();
      file.load(fileName, text);
      return {
        lines: file.analysis.lineCount,
        status: file.analysis.summary.status,
        bytes: text.length,
        loadMs: Math.round(performance.now() - started),
      };
    },
    [entryCount, name],
  );
}
