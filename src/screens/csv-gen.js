// The CSV → ACH screen.
export function createCsvGen({ router }) {
  router.register({ id: 'csvGen', caption: () => 'CSV → ACH Converter' });
}
