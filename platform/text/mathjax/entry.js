// TeX to SVG with MathJax's lite DOM adaptor, exposed as one global function
// for the embedded engine. Errors throw instead of becoming error boxes.
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {TeX} = require('mathjax-full/js/input/tex.js');
const {SVG} = require('mathjax-full/js/output/svg.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {AllPackages} = require('mathjax-full/js/input/tex/AllPackages.js');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const packages = AllPackages.filter((name) => !['autoload', 'require', 'noundefined', 'noerrors'].includes(name));
const tex = new TeX({
  packages,
  formatError: (jax, error) => {
    throw error;
  },
});
const svg = new SVG({fontCache: 'none'});
const document = mathjax.document('', {InputJax: tex, OutputJax: svg});

// Returns the <svg> element's markup for `source`, typeset inline or as a
// display formula, with `em` and `ex` in pixels.
globalThis.tezmoTypeset = function (source, display, em, ex) {
  const node = document.convert(source, {display, em, ex, containerWidth: 80 * em});
  return adaptor.innerHTML(node);
};
