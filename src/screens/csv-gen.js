// The CSV → ACH screen.
export function createCsvGen({ router }) {
  router.register({ id: 'csvGen', nav: 'csv', caption: () => 'CSV → ACH Converter' });
}
