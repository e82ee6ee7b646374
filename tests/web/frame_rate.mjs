// The page's frame time on a phone, measured: headless chromium (SwiftShader) at 390x844 CSS
// pixels and density 3, the game entered, the gun held firing, then the quality left to settle
// and the frames counted. Pages of two builds run in turns. Not part of ./test: a measurement.
//   node tests/web/frame_rate.mjs --page build/web/page [--page OLD/page] [--rounds 2]
import os from 'node:os';
import {parseArgs} from 'node:util';

import {servePage} from './harness.mjs';
import {phoneFrames} from './phone_frames.mjs';

const {values} = parseArgs({
  options: {
    page: {type: 'string', multiple: true, default: ['build/web/page']},
    rounds: {type: 'string', default: '2'},
    settle: {type: 'string', default: '10'},
  },
});

const sites = [];
for (const dir of values.page) sites.push({dir, site: await servePage(dir)});
try {
  console.log(`${os.cpus().length} cores, load average ${os.loadavg()[0].toFixed(1)}`);
  for (let r = 0; r < Number(values.rounds); r++) {
    const order = r % 2 === 0 ? sites : [...sites].reverse();
    for (const {dir, site} of order) {
      const m = await phoneFrames(site.origin, {settleSeconds: Number(values.settle)});
      const quality = m.msaa === undefined ? '' : `  msaa ${m.msaa}, scale ${m.scale.toFixed(2)}`;
      console.log(
          `${dir}: ${m.period.toFixed(1)} ms a frame, frame work ${m.frame_ms.toFixed(1)} ms,` +
          ` drawing buffer ${m.canvas}${quality}`);
    }
  }
} finally {
  for (const {site} of sites) await site.close();
}
