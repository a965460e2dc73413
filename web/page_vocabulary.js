// The names the page shares with the program's code (page_vocabulary.h),
// as the web build wrote them into pageFacts: the page's events, which go
// to the program, and the window operations that come back.

// Each name's number. A name the program does not know is a fault of the
// page, found where it is used.
function numbersByName(names) {
  const numbers = Object.freeze(Object.fromEntries(names.map((name, number) => [name, number])));
  return new Proxy(numbers, {
    get(target, name) {
      if (!Object.hasOwn(target, name)) throw new Error(`form: the program has no ${String(name)}`);
      return target[name];
    },
  });
}

const PageEvent = numbersByName(pageFacts.pageEvents.map(({ name }) => name));

// The handlers of the window operations by their numbers: one for each
// operation the program has, and none for another. handlers holds them by
// name; each is given the operation's text, bytes and number.
function handlersOfOperations(handlers) {
  const names = pageFacts.windowOperations;
  const extra = Object.keys(handlers).filter((name) => !names.includes(name));
  const missing = names.filter((name) => !Object.hasOwn(handlers, name));
  if (extra.length > 0 || missing.length > 0) {
    throw new Error(`form: the page's window operations differ from the program's (${
      [...missing.map((name) => `no handler for ${name}`), ...extra.map((name) => `${name} unknown`)].join(', ')})`);
  }
  return names.map((name) => handlers[name]);
}
