// Makes the README's screenshots of the page (web/screenshots/desktop.png and phone.png) from the
// ones the browser test takes at 1366 × 800 and 390 × 844: the desktop one drawn at half its size
// on a canvas in Debian's chromium, the phone one, small already, as it is.
//   node tools/screenshots.mjs [TEST_OUTPUT_DIR]   (default test-output, where npm test writes)
import { chromium } from 'playwright-core';
import { copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const shots = resolve(process.argv[2] || join(web, 'test-output'));
const out = join(web, 'screenshots');
const SHOTS = [['layout-desktop.png', 'desktop.png', 0.5], ['layout-phone.png', 'phone.png', 1]];
mkdirSync(out, { recursive: true });

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--headless', '--no-sandbox'] });
try {
  const page = await browser.newPage();
  for (const [from, to, scale] of SHOTS) {
    if (scale === 1) {
      copyFileSync(join(shots, from), join(out, to));
      console.log(`${to}: ${statSync(join(out, to)).size} bytes`);
      continue;
    }
    const png = readFileSync(join(shots, from)).toString('base64');
    const small = await page.evaluate(async ([data, factor]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = Math.round(image.width * factor);
      canvas.height = Math.round(image.height * factor);
      const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
      context.imageSmoothingQuality = 'high';
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      return canvas.toDataURL('image/png').split(',')[1];
    }, [png, scale]);
    writeFileSync(join(out, to), Buffer.from(small, 'base64'));
    console.log(`${to}: ${statSync(join(out, to)).size} bytes`);
  }
} finally {
  await browser.close();
}
