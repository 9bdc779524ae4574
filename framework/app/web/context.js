// Runs before the module (--pre-js): the canvas's GL context, made here so
// that it takes the attributes of the framework's window rather than those
// Emscripten's GLUT would choose. WebGL 1 (all the framework's renderer
// needs, and what every browser has), a depth buffer, no multisampling; no
// alpha channel, as an X11 window shows none (drawn alpha would let the
// page show through); and the
// drawing buffer kept from frame to frame, as the native back buffer is, for
// sketches that turn automatic clearing off.
// A browser without WebGL (turned off, or its GPU blocklisted) gives no
// context: the page says so, and the sketch does not start (shell.html).
if (Module['canvas'] && !Module['preinitializedWebGLContext']) {
  Module['preinitializedWebGLContext'] = Module['canvas'].getContext('webgl', {
    alpha: false,
    depth: true,
    stencil: false,
    antialias: false,
    preserveDrawingBuffer: true,
  });
  if (!Module['preinitializedWebGLContext']) Module['cannotRun']('This page needs WebGL, which this browser does not offer.');
}
