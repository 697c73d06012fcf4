// The screen's size on the page: the largest 4:3 box that fits the space
// left for it, in whole device pixels per character cell, so that every
// cell is drawn alike (a letter looks the same in every column and row)
// and the screen is as sharp as nearest-neighbour scaling allows.  Only
// the canvas's CSS box is set here; what is drawn in it is the page's.
'use strict';
/* exported bbsFit */

// The cell grid of a picture WIDTH x HEIGHT: 9x16 cells in text mode
// (720x400), 8-pixel cells otherwise.
function bbsCells(width, height) {
  return {
    columns: width % 9 === 0 && width / 9 === 80 ? 80 : Math.max(1, Math.round(width / 8)),
    rows: height % 16 === 0 ? height / 16 : Math.max(1, Math.round(height / 8)),
  };
}

// The device-pixel size (width, height) of the screen for a space of
// SPACE_W x SPACE_H device pixels: the largest whole cell size for which
// the box is 4:3 to within half a cell row.
function bbsFitSize(pictureW, pictureH, spaceW, spaceH) {
  const { columns, rows } = bbsCells(pictureW, pictureH);
  for (let cellW = Math.floor(spaceW / columns); cellW >= 1; cellW--) {
    const width = cellW * columns;
    const cellH = Math.max(1, Math.round((width * 3) / 4 / rows));
    if (cellH * rows <= spaceH) return { width, height: cellH * rows };
  }
  return { width: columns, height: rows };
}

function bbsFit(canvas, space) {
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const box = space.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) return;
    const size = bbsFitSize(
      canvas.width,
      canvas.height,
      Math.floor(box.width * dpr),
      Math.floor(box.height * dpr),
    );
    // Centred, and on a device pixel's edge.
    const left = Math.round((box.left + (box.width - size.width / dpr) / 2) * dpr) / dpr - box.left;
    const top = Math.round((box.top + (box.height - size.height / dpr) / 2) * dpr) / dpr - box.top;
    Object.assign(canvas.style, {
      position: 'absolute',
      width: `${size.width / dpr}px`,
      height: `${size.height / dpr}px`,
      left: `${left}px`,
      top: `${top}px`,
    });
    // The controls under the screen are as wide as it.
    document.documentElement.style.setProperty('--screen-width', `${size.width / dpr}px`);
  }
  new ResizeObserver(fit).observe(space);
  new MutationObserver(fit).observe(canvas, {
    attributes: true,
    attributeFilter: ['width', 'height'],
  });
  window.addEventListener('resize', fit);
  fit();
}
