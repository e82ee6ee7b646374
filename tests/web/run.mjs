// The browser tests in one command:
//   node tests/web/run.mjs --page build/web/page --server-binary build/release/server/veinstrike-server
// With --shots DIR it makes the phone screenshots into DIR instead.
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: {
    page: { type: 'string', default: 'build/web/page' },
    'server-binary': { type: 'string', default: 'build/release/server/veinstrike-server' },
    // emscripten's output beside the page, packed again by the test of a new build.
    'page-src': { type: 'string' },
    shots: { type: 'string' },
    only: { type: 'string' },
  },
});
const config = {
  page: path.resolve(values.page),
  pageSrc: path.resolve(values['page-src'] ?? path.join(values.page, '..', 'page-src')),
  serverBinary: path.resolve(values['server-binary']),
};

if (values.shots) {
  const { makeShots } = await import('./shots.mjs');
  await makeShots(config, path.resolve(values.shots));
} else {
  // --only game|app: one of the two files.
  if (values.only !== 'app') (await import('./game.test.mjs')).defineTests(config);
  if (values.only !== 'game') (await import('./app.test.mjs')).defineAppTests(config);
}
