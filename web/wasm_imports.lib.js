// For the linker only: the functions the program's code imports from the
// page's script, so that they become imports of the module. The page, its
// worklet and its worker give them (form_wasm.js).
mergeInto(LibraryManager.library, {
  // An event of the program's session (page_events.h), in the worker.
  form_page_event: function () {},
});
