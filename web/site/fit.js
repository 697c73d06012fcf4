// The screen's size on the page: the largest 4:3 box of whole device
// pixels that fits the space left for it (between the title and the
// controls), centred, on a device pixel's edge.  Only the canvas's CSS box
// is set here; the drawing fills it (draw.js), and the controls under the
// screen take its width.
'use strict';
/* exported bbsFit, bbsFitSize */

// The largest 4:3 box, in whole device pixels, in SPACE_W x SPACE_H of
// them, at DPR device pixels a CSS pixel.  Its sides are also whole 64ths
// of a CSS pixel (the unit layout keeps sizes in), so that the canvas is
// laid out at exactly that many device pixels and shown unscaled: at 3 a
// CSS pixel, 1496 device pixels would be laid out as 1495.97.
function bbsFitSize(spaceW, spaceH, dpr = 1) {
  const exact = (n) => Math.abs((n * 64) / dpr - Math.round((n * 64) / dpr)) < 1e-6;
  const widest = Math.min(spaceW, Math.floor((spaceH * 4) / 3));
  for (let width = widest; width > Math.max(0, widest - 256); width--) {
    const height = Math.round((width * 3) / 4);
    if (height <= spaceH && exact(width) && exact(height)) return { width, height };
  }
  return { width: widest, height: Math.min(spaceH, Math.round((widest * 3) / 4)) };
}

// Keeps `canvas` at the largest 4:3 box in the element `space`, and tells
// `resized` the box's size in device pixels ({ width, height }).
function bbsFit(canvas, space, resized) {
  let size = { width: 0, height: 0 };
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const box = space.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) return;
    size = bbsFitSize(Math.floor(box.width * dpr), Math.floor(box.height * dpr), dpr);
    const left = Math.round((box.left + (box.width - size.width / dpr) / 2) * dpr) / dpr - box.left;
    const top = Math.round((box.top + (box.height - size.height / dpr) / 2) * dpr) / dpr - box.top;
    Object.assign(canvas.style, {
      position: 'absolute',
      width: `${size.width / dpr}px`,
      height: `${size.height / dpr}px`,
      left: `${left}px`,
      top: `${top}px`,
    });
    document.documentElement.style.setProperty('--screen-width', `${size.width / dpr}px`);
    if (!exact) resized(size);
  }
  // Where the browser tells the canvas's size in device pixels as laid out
  // (a CSS size is kept in 1/64 px: 1496 device pixels at 3 per CSS pixel
  // become 1495.97), the drawing takes that size, which is shown unscaled.
  const exact =
    typeof ResizeObserverEntry !== 'undefined' &&
    'devicePixelContentBoxSize' in ResizeObserverEntry.prototype;
  if (exact) {
    new ResizeObserver((entries) => {
      const box = entries.at(-1).devicePixelContentBoxSize[0];
      // A browser that scales the page itself (an emulated phone) may tell
      // the size before its scaling: then the computed size is kept.
      const near =
        Math.abs(box.inlineSize - size.width) <= 1 && Math.abs(box.blockSize - size.height) <= 1;
      resized(near ? { width: box.inlineSize, height: box.blockSize } : size);
    }).observe(canvas, { box: 'device-pixel-content-box' });
  }
  new ResizeObserver(fit).observe(space);
  window.addEventListener('resize', fit); // a new device pixel ratio too
  fit();
}
