// The site's favicon.ico: one PNG image in an icon file's wrapper (a header
// and one directory entry, as every browser reads them).
//   node favicon.mjs ICON.png OUT.ico
import fs from 'node:fs';

const [pngPath, icoPath] = process.argv.slice(2);
const png = fs.readFileSync(pngPath);
if (png.toString('latin1', 1, 4) !== 'PNG') throw new Error(`${pngPath}: not a PNG`);
const width = png.readUInt32BE(16);
const height = png.readUInt32BE(20);
const header = Buffer.alloc(22);
header.writeUInt16LE(1, 2); // an icon
header.writeUInt16LE(1, 4); // one image
header.writeUInt8(width >= 256 ? 0 : width, 6);
header.writeUInt8(height >= 256 ? 0 : height, 7);
header.writeUInt16LE(1, 10); // planes
header.writeUInt16LE(32, 12); // bits per pixel
header.writeUInt32LE(png.length, 14);
header.writeUInt32LE(22, 18); // where the image starts
fs.writeFileSync(icoPath, Buffer.concat([header, png]));
