// Drawing the program's picture.  The module hands over the picture as DAC
// indices, one byte a dot, with the DAC's 256 colours apart and the rows
// that changed (hosts/web/indexed_picture.h); the page keeps a copy and
// draws the latest at the display's next refresh (requestAnimationFrame),
// and nothing when nothing changed.
//
// With WebGL the dots and the colours are two textures, each uploaded only
// where it changed (a palette cycle or a fade sends 1 KB), and a fragment
// shader looks the colours up and scales the "sharp bilinear" way: each dot
// repeated the largest whole number of times that fits (nearest
// neighbour), then one smooth step to the box's size, so that every column
// and row of letters is drawn alike and only their edges are blended.
// Without WebGL on a GPU (or with ?draw=2d) a 2D canvas does the same: the colours
// looked up here and written, dots repeated, into the changed rows of the
// canvas, the smooth step left to the browser's scaling of the canvas to
// its box.
'use strict';
/* exported bbsScreen */

// Rows of the picture that changed since a view last drew it.
function bbsPending() {
  return { first: 0, end: 0, colours: true, resized: true };
}
function bbsMarkRows(pending, first, end) {
  if (first >= end) return;
  if (pending.first >= pending.end) {
    pending.first = first;
    pending.end = end;
  } else {
    pending.first = Math.min(pending.first, first);
    pending.end = Math.max(pending.end, end);
  }
}

// The whole multiple of `dots` that a smooth step then scales to `box`.
const bbsWhole = (box, dots) => Math.max(1, Math.floor(box / dots));

const bbsVertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

const bbsFragmentShader = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D dots;     // one DAC index a texel
uniform sampler2D colours;  // 256 x 1, the DAC
uniform vec2 size;          // the dots' width and height
uniform vec2 target;        // the drawing's width and height in pixels
uniform vec2 whole;         // the whole multiple drawn nearest-neighbour
vec3 colour(vec2 cell) {
  cell = clamp(cell, vec2(0.0), size - 1.0);
  float index = texture2D(dots, (cell + 0.5) / size).r;
  return texture2D(colours, vec2((index * 255.0 + 0.5) / 256.0, 0.5)).rgb;
}
void main() {
  // This pixel's centre on the dots, the top row first.
  vec2 at = vec2(gl_FragCoord.x, target.y - gl_FragCoord.y) * size / target;
  vec2 cell = floor(at);
  // Inside a dot's whole-multiple copy its colour is flat; across the edge
  // between two copies (one pixel of the drawing) it blends linearly.
  vec2 off = at - cell - 0.5;
  vec2 inside = 0.5 - 0.5 / whole;
  vec2 p = cell + (off - clamp(off, -inside, inside)) * whole;
  vec2 first = floor(p);
  vec2 w = p - first;
  vec3 top = mix(colour(first), colour(first + vec2(1.0, 0.0)), w.x);
  vec3 bottom = mix(colour(first + vec2(0.0, 1.0)), colour(first + vec2(1.0, 1.0)), w.x);
  gl_FragColor = vec4(mix(top, bottom, w.y), 1.0);
}`;

// The WebGL view, or null where the browser has no WebGL (or it fails).
// Unless `software`, only a GPU's: WebGL drawn on the CPU (SwiftShader, as
// in a browser without a graphics card) costs far more than the 2D canvas.
function bbsGlView(canvas, picture, software) {
  const attributes = {
    failIfMajorPerformanceCaveat: !software,
    alpha: false,
    antialias: false,
    depth: false,
    stencil: false,
    premultipliedAlpha: false,
    preserveDrawingBuffer: false,
  };
  const gl = canvas.getContext('webgl2', attributes) || canvas.getContext('webgl', attributes);
  if (!gl) return null;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  if (!software && /SwiftShader|llvmpipe|softpipe|Software/i.test(renderer)) {
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return null;
  }
  const webgl2 =
    typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext;
  let parts = null; // the program, its uniforms, the textures, the corners' buffer
  const pending = bbsPending();

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost())
      throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  }
  function texture(unit) {
    const t = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, t);
    for (const [p, v] of [
      [gl.TEXTURE_MIN_FILTER, gl.NEAREST],
      [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
      [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE],
      [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE],
    ])
      gl.texParameteri(gl.TEXTURE_2D, p, v);
    return t;
  }
  function setUp() {
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, bbsVertexShader));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, bbsFragmentShader));
    gl.bindAttribLocation(program, 0, 'corner');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
      throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    // One triangle over the whole drawing.
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    const u = (name) => gl.getUniformLocation(program, name);
    parts = {
      dots: texture(0),
      colours: texture(1),
      size: u('size'),
      target: u('target'),
      whole: u('whole'),
    };
    gl.uniform1i(u('dots'), 0);
    gl.uniform1i(u('colours'), 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    Object.assign(pending, bbsPending());
  }
  // Brings the textures up to the picture.
  function upload() {
    const format = webgl2 ? gl.RED : gl.LUMINANCE;
    if (pending.resized) {
      gl.activeTexture(gl.TEXTURE0);
      gl.texImage2D(
        gl.TEXTURE_2D,
        0,
        webgl2 ? gl.R8 : gl.LUMINANCE,
        picture.width,
        picture.height,
        0,
        format,
        gl.UNSIGNED_BYTE,
        picture.dots,
      );
    } else if (pending.first < pending.end) {
      gl.activeTexture(gl.TEXTURE0);
      const rows = picture.dots.subarray(
        pending.first * picture.width,
        pending.end * picture.width,
      );
      gl.texSubImage2D(
        gl.TEXTURE_2D,
        0,
        0,
        pending.first,
        picture.width,
        pending.end - pending.first,
        format,
        gl.UNSIGNED_BYTE,
        rows,
      );
    }
    if (pending.colours) {
      gl.activeTexture(gl.TEXTURE1);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGBA, gl.UNSIGNED_BYTE, picture.colours);
    }
    pending.first = pending.end = 0;
    pending.colours = pending.resized = false;
  }
  function render(width, height) {
    gl.viewport(0, 0, width, height);
    gl.uniform2f(parts.size, picture.width, picture.height);
    gl.uniform2f(parts.target, width, height);
    gl.uniform2f(parts.whole, bbsWhole(width, picture.width), bbsWhole(height, picture.height));
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  try {
    setUp();
  } catch (err) {
    console.warn(`WebGL fails (${err.message}); the screen is drawn on a 2D canvas`);
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return null;
  }
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault(); // it is given back
    parts = null;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    setUp();
    picture.redraw();
  });

  return {
    kind: 'webgl',
    pending,
    // Fills the canvas, `width` x `height` pixels, with the picture.
    draw(width, height) {
      if (!parts) return;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      upload();
      render(width, height);
    },
    // The picture at its own size as this view draws it: RGBA, row by row.
    picture() {
      if (!parts) return null;
      upload();
      const width = picture.shownWidth;
      const height = picture.height;
      const target = gl.createTexture();
      gl.activeTexture(gl.TEXTURE2);
      gl.bindTexture(gl.TEXTURE_2D, target);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      const frame = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, frame);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
      render(width, height);
      const upsideDown = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, upsideDown);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(frame);
      gl.deleteTexture(target);
      const rgba = new Uint8ClampedArray(upsideDown.length);
      const row = width * 4;
      for (let y = 0; y < height; y++)
        rgba.set(upsideDown.subarray((height - 1 - y) * row, (height - y) * row), y * row);
      return { width, height, data: rgba };
    },
  };
}

// The 2D canvas view: the dots through the colours straight into the
// canvas, each repeated a whole number of times, and only the band of rows
// that changed (the browser then composites no more than that band).  Where
// a dot is repeated more than twice (a large box), an image at the dots'
// size is scaled onto the canvas by drawImage instead, still band by band.
function bbs2dView(canvas, picture) {
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) return null;
  const pending = bbsPending();
  const palette = new Uint32Array(picture.colours.buffer); // R, G, B, A in memory order
  // How the canvas is drawn: its size, each dot's repeat across and down,
  // and the image the colours are written into (the canvas's own size, or
  // the dots' size on `flat` when drawImage scales it).
  let layout = null; // { width, height, across, down, image, pixels, flat }
  let words = null; // the dots four at a time, to compare rows

  function lay(width, height) {
    const across = width / picture.width;
    const down = height / picture.height;
    if (
      layout &&
      !pending.resized &&
      layout.width === width &&
      layout.height === height &&
      layout.across === across
    )
      return;
    const direct = down === 1 && across <= 2;
    canvas.width = width;
    canvas.height = height;
    let flat = null;
    let image;
    if (direct) {
      image = context.createImageData(width, height);
    } else {
      flat = document.createElement('canvas');
      flat.width = picture.width;
      flat.height = picture.height;
      flat.context = flat.getContext('2d', { alpha: false });
      image = flat.context.createImageData(picture.width, picture.height);
    }
    layout = {
      width,
      height,
      across,
      down,
      image,
      pixels: new Uint32Array(image.data.buffer),
      flat,
    };
    pending.first = 0;
    pending.end = picture.height;
    pending.resized = false;
  }
  // Brings the canvas up to the picture.
  function upload() {
    if (pending.colours) {
      pending.first = 0;
      pending.end = picture.height;
    }
    const { first, end } = pending;
    pending.first = pending.end = 0;
    pending.colours = false;
    if (first >= end) return;
    const { pixels, flat } = layout;
    const dots = picture.dots;
    const columns = picture.width;
    const repeat = flat ? 1 : layout.across; // 1 or 2
    const pitch = columns * repeat; // pixels a row
    // A row of dots as the one above it (mode 13h's scan lines come in
    // pairs, text has runs of blank lines) is a copy of that row's pixels.
    if (!words || words.buffer !== dots.buffer) words = new Uint32Array(dots.buffer);
    const rowWords = columns >> 2;
    for (let y = first; y < end; y++) {
      if (y > first) {
        let w = y * rowWords;
        const last = w + rowWords;
        while (w < last && words[w] === words[w - rowWords]) w++;
        if (w === last) {
          pixels.copyWithin(y * pitch, (y - 1) * pitch, y * pitch);
          continue;
        }
      }
      const last = (y + 1) * columns;
      if (repeat === 2) {
        for (let i = y * columns, o = y * pitch; i < last; i++, o += 2) {
          const c = palette[dots[i]];
          pixels[o] = c;
          pixels[o + 1] = c;
        }
      } else {
        for (let i = y * columns; i < last; i++) pixels[i] = palette[dots[i]];
      }
    }
    if (!flat) {
      context.putImageData(layout.image, 0, 0, 0, first, layout.width, end - first);
      return;
    }
    flat.context.putImageData(layout.image, 0, 0, 0, first, columns, end - first);
    context.imageSmoothingEnabled = false;
    const { down, width } = layout;
    context.drawImage(
      flat,
      0,
      first,
      columns,
      end - first,
      0,
      first * down,
      width,
      (end - first) * down,
    );
  }
  return {
    kind: '2d',
    pending,
    draw(width, height) {
      lay(
        bbsWhole(width, picture.shownWidth) * picture.shownWidth,
        bbsWhole(height, picture.height) * picture.height,
      );
      upload();
    },
    picture() {
      if (!layout || pending.resized) lay(picture.shownWidth, picture.height);
      upload();
      const c = new OffscreenCanvas(picture.shownWidth, picture.height).getContext('2d');
      c.imageSmoothingEnabled = false;
      c.drawImage(canvas, 0, 0, picture.shownWidth, picture.height);
      const data = c.getImageData(0, 0, picture.shownWidth, picture.height).data;
      return { width: picture.shownWidth, height: picture.height, data };
    },
  };
}

// The screen on `canvas` (WebGL on a GPU; `options.draw` '2d' or 'webgl'
// chooses, WebGL then even on the CPU): returns { canvas
// (replaced when WebGL failed on the first), kind, show, resize, picture,
// recording }.  `drawn(ms)` is told of each draw, `passed(late)` of each
// picture replaced before it was drawn (`late`: it was there for longer
// than a display refresh, which a page drawing at every refresh never lets
// happen unless the browser holds its refreshes back).
function bbsScreen(canvas, options, drawn, passed) {
  const picture = {
    width: 0,
    height: 0,
    shownWidth: 0,
    dots: new Uint8Array(0),
    colours: new Uint8Array(1024),
    redraw() {
      for (const v of views) Object.assign(v.pending, bbsPending());
      request();
    },
  };
  const flat = options.draw === '2d';
  let view = flat ? null : bbsGlView(canvas, picture, options.draw === 'webgl');
  if (!view && !flat) {
    // The canvas may be WebGL's by now: a fresh one takes its place.
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
  }
  view = view || bbs2dView(canvas, picture);
  const views = [view];
  let size = { width: 0, height: 0 };
  let recorded = null; // { canvas, view } while a recording runs

  let requested = false;
  let givenAt = 0; // when the picture waiting to be drawn came
  let refreshMs = Infinity; // the shortest time seen between two refreshes
  let lastRefresh = 0;
  function request() {
    if (requested) return;
    requested = true;
    requestAnimationFrame(present);
  }
  function present(now) {
    requested = false;
    if (now - lastRefresh > 2) refreshMs = Math.min(refreshMs, now - lastRefresh);
    lastRefresh = now;
    if (!picture.width || !size.width) return;
    const t0 = performance.now();
    view.draw(size.width, size.height);
    if (recorded) recorded.view.draw(picture.shownWidth, picture.height);
    drawn(performance.now() - t0);
  }

  return {
    canvas,
    kind: view.kind,
    // A new picture from the module: `rows` (a view of its memory, valid
    // only during the call) holds the changed rows from `firstRow`;
    // `colours` the DAC's 1024 bytes or null.
    show(rows, width, height, firstRow, colours, shownWidth) {
      const now = performance.now();
      if (requested) passed(now - givenAt > refreshMs * 1.05);
      givenAt = now;
      if (width !== picture.width || height !== picture.height) {
        picture.width = width;
        picture.height = height;
        picture.dots = new Uint8Array(width * height);
        for (const v of views) v.pending.resized = true;
      }
      picture.shownWidth = shownWidth;
      if (rows.length) {
        picture.dots.set(rows, firstRow * width);
        for (const v of views) bbsMarkRows(v.pending, firstRow, firstRow + rows.length / width);
      }
      if (colours) {
        picture.colours.set(colours);
        for (const v of views) v.pending.colours = true;
      }
      request();
    },
    // The box's size in device pixels (fit.js).
    resize(box) {
      size = box;
      request();
    },
    // The picture at its own size as drawn (for the tests), or null before one.
    picture: () => (picture.width ? view.picture() : null),
    // A copy of what the module gave: the dots and the colours (for the tests).
    dots: () => ({
      width: picture.width,
      height: picture.height,
      shownWidth: picture.shownWidth,
      dots: picture.dots.slice(),
      colours: picture.colours.slice(),
    }),
    // While on, a canvas at the picture's own size drawn with the screen
    // (what a recording captures, whatever the size of the box): returns it.
    recording(on) {
      if (!on) {
        if (recorded) {
          views.splice(views.indexOf(recorded.view), 1);
          recorded.canvas.remove();
        }
        recorded = null;
        return null;
      }
      // In the document (a canvas outside it gives a stream no frames), unseen.
      const c = document.createElement('canvas');
      c.style.cssText = 'position: fixed; left: 0; top: 0; opacity: 0; pointer-events: none';
      c.setAttribute('aria-hidden', 'true');
      document.body.append(c);
      recorded = { canvas: c, view: bbs2dView(c, picture) };
      views.push(recorded.view);
      if (picture.width) recorded.view.draw(picture.shownWidth, picture.height);
      return c;
    },
  };
}
