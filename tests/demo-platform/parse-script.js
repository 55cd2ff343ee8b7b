// node parse-script.js VERSION FILE: parses FILE as a script of that ECMAScript
// version and prints "ok", or why not. Version 3 parses as Internet Explorer's
// old engine does: no reserved word as a property name (o.class, {default: 1}).
'use strict';
const acorn = require('acorn');
const fs = require('fs');

const version = Number(process.argv[2]);
const options = { ecmaVersion: version, sourceType: 'script' };
if (version === 3) options.allowReserved = 'never';
try {
  acorn.parse(fs.readFileSync(process.argv[3], 'utf8'), options);
  console.log('ok');
} catch (error) {
  console.log(`no: ${error.message}`);
}
