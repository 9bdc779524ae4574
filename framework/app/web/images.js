// Runs before the module (--pre-js): the images a page is packaged with,
// decoded by the browser before the sketch starts, since a browser decodes
// only asynchronously and ofImage::loadImage returns at once. A preload
// plugin of Emscripten's file packager (--use-preload-plugins; it comes before
// Emscripten's own) takes every packaged file: those that start as a PNG,
// JPEG or BMP does are decoded as they are stored (no colour management or
// gamma, alpha not premultiplied) and read back through WebGL, which keeps
// every byte; the file itself goes into the file system either way.
// graphics/ofImageWeb.cpp reads them from Module.decodedImages:
//   path -> {width, height, rgba (rows top-down)}, or null when the browser
//   could not decode the file.
(function () {
  var decoded = {};
  Module['decodedImages'] = decoded;
  var readBack = null;  // a small WebGL context of its own, made at the first image

  // The type of an image file by its first bytes, as native decoding tells it.
  function imageType(bytes) {
    if (bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47) return 'image/png';
    if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'image/jpeg';
    if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return 'image/bmp';
    return '';
  }

  // The bitmap's RGBA bytes, rows top-down: a texture of it (its first row at
  // texture row 0), read back from a frame buffer.
  function pixelsOf(bitmap) {
    if (!readBack) readBack = document.createElement('canvas').getContext('webgl');
    var gl = readBack;
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var rgba = null;
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
      rgba = new Uint8Array(bitmap.width * bitmap.height * 4);
      gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    return rgba;
  }

  var plugin = {
    'canHandle': function () { return true; },
    'handle': function (bytes, name, onload) {
      var type = imageType(bytes);
      if (!type) {
        onload(bytes);
        return;
      }
      createImageBitmap(new Blob([bytes], { type: type }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' })
        .then(function (bitmap) {
          var rgba = pixelsOf(bitmap);
          decoded[name] = rgba ? { width: bitmap.width, height: bitmap.height, rgba: rgba } : null;
          bitmap.close();
        })
        .catch(function () { decoded[name] = null; })
        .then(function () { onload(bytes); });  // the sketch starts whatever the image holds
    },
  };
  Module['preloadPlugins'] = [plugin].concat(Module['preloadPlugins'] || []);
})();
