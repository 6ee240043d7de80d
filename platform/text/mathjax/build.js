// Bundles entry.js and the MathJax modules it uses into dist/tex-svg.js.
const esbuild = require('esbuild');
esbuild.buildSync({
  entryPoints: [`${__dirname}/entry.js`],
  outfile: `${__dirname}/dist/tex-svg.js`,
  bundle: true,
  format: 'iife',
  platform: 'neutral',
  target: 'es2017',
  minify: true,
  legalComments: 'inline',
  logLevel: 'warning',
});
