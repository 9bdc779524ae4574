// Runs before the module (--pre-js): the browser's side of the image codec
// (graphics/ofImageWeb.cpp), both ways exact to the byte, through a small
// WebGL context of its own (alpha is never premultiplied there, and no
// colour management or gamma applies).
//   - Decoding: a browser decodes only asynchronously, and
//     ofImage::loadImage returns at once, so the images a page is packaged
//     with are decoded before the sketch starts. A preload plugin of
//     Emscripten's file packager (--use-preload-plugins; it comes before
//     Emscripten's own) takes every packaged file: those that start as a PNG,
//     JPEG or BMP does are decoded and read back; the file itself goes into
//     the file system either way. Module.decodedImages maps its path to
//     {width, height, rgba (rows top-down)}, or to null when the browser could
//     not decode it.
//   - Encoding: Module.encodeImage(rgba, width, height, type, quality) draws
//     the pixels (rows top-down) into the context's canvas and has the
//     browser write it as `type` ('image/png' or 'image/jpeg'); the file's
//     bytes, or null when the browser does not write that type.
(function () {
  var decoded = {};
  var gl = null;       // the context, made at the first image
  var program = null;  // draws a texture over the whole canvas, texel for pixel

  function context() {
    if (!gl) {
      gl = document.createElement('canvas').getContext('webgl', {
        alpha: true, premultipliedAlpha: false, preserveDrawingBuffer: true, antialias: false, depth: false,
      });
    }
    return gl;
  }

  // A texture of `source` (an ImageBitmap, or RGBA bytes of width x height)
  // as it is: its first row at texture row 0 unless bFlip.
  function textureOf(source, width, height, bFlip) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, bFlip);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (source instanceof Uint8Array) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, source);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    }
    return texture;
  }

  // The type of an image file by its first bytes, as native decoding tells it.
  function imageType(bytes) {
    if (bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47) return 'image/png';
    if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'image/jpeg';
    if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return 'image/bmp';
    return '';
  }

  // The bitmap's RGBA bytes, rows top-down, read back from a frame buffer
  // with its texture attached; null when that cannot be made.
  function pixelsOf(bitmap) {
    if (!context()) return null;
    var texture = textureOf(bitmap, 0, 0, false);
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

  function drawingProgram() {
    if (program) return program;
    function shader(type, source) {
      var s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      return s;
    }
    program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision mediump float; uniform sampler2D s; varying vec2 t; void main() { gl_FragColor = texture2D(s, t); }'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    var corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    return program;
  }

  Module['encodeImage'] = function (rgba, width, height, type, quality) {
    if (!context()) return null;
    var canvas = gl.canvas;
    canvas.width = width;
    canvas.height = height;
    if (gl.drawingBufferWidth !== width || gl.drawingBufferHeight !== height) return null;  // beyond the browser's limit
    gl.useProgram(drawingProgram());
    gl.viewport(0, 0, width, height);
    var texture = textureOf(rgba, width, height, true);  // the canvas's bottom row is the texture's row 0
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.deleteTexture(texture);
    var url = canvas.toDataURL(type, quality);
    canvas.width = canvas.height = 1;
    if (url.indexOf('data:' + type + ';base64,') !== 0) return null;  // another type means this one is not written
    var text = atob(url.substring(url.indexOf(',') + 1));
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  };

  Module['decodedImages'] = decoded;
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
