// A file of under 5 MB that the file tools would write as more than 200 MB: a valid file followed
// by two million one-character lines, each of which a tool writes as a 94-character record. Built
// inside the page and loaded as a fresh file; the text stays in the page as window.tooLargeText.
export const TOO_LARGE =
  'The result would be larger than 200 MB, the largest file this program opens. Nothing was changed.';

export function loadTooLargeToWrite(page, name, head) {
  return page.evaluate(
    async ([fileName, text]) => {
      window.tooLargeText = text + '1\r\n'.repeat(2_184_534);
      (await (await import('./main.js')).page).file.load(fileName, window.tooLargeText);
    },
    [name, head],
  );
}

// Whether the open file's text is still the one loaded above.
export const textKept = (page) =>
  page.evaluate(async () => (await (await import('./main.js')).page).file.text === window.tooLargeText);
