// For the linker only: the functions the program's code imports from the
// page's script, so that they become imports of the module. The page, its
// worklet and its worker give them (form_wasm.js).
mergeInto(LibraryManager.library, {
  // A window operation of the program's session (window_operations.h), in
  // the worker.
  form_window_operation: function () {},
});
