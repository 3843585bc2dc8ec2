// The default pay / effective date of a new file: the UTC date a day from now, so a file made late
// in the day still settles on the next banking day wherever the user sits.
const DAY_MS = 86400000;

export function tomorrowUtc(now = Date.now()) {
  return new Date(now + DAY_MS).toISOString().slice(0, 10);
}

// A real calendar date written YYYY-MM-DD, as a date field holds one.
export function isIsoDate(text) {
  if (typeof text !== 'string' || !/^[0-9]{4}-[0-9]{2}-[0-9]{2}$/.test(text)) return false;
  const d = new Date(`${text}T00:00:00Z`);
  return !Number.isNaN(d.getTime()) && d.toISOString().slice(0, 10) === text;
}
