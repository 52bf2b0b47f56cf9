// Validates .glb files with the Khronos glTF Validator and prints what it reports.
//
//   node validate_glb.js VALIDATOR_FOLDER FILE.glb...
//
// VALIDATOR_FOLDER holds node_modules/gltf-validator (./tarvox setup installs it into the build
// tree). Prints one line per message ("ERROR", "WARNING", "INFO" or "HINT", its code, where, what),
// then per file "GLTF VALIDATION: FILE: e errors, w warnings, i infos, h hints". Exit code 0 when no
// file has an error or a warning, 1 when one has, 2 when the arguments are wrong or a file
// cannot be read.
'use strict';

const fs = require('fs');
const path = require('path');

if (process.argv.length < 4) {
    console.error('usage: node validate_glb.js VALIDATOR_FOLDER FILE.glb...');
    process.exit(2);
}
let validator;
try {
    validator = require(path.resolve(process.argv[2], 'node_modules', 'gltf-validator'));
} catch (e) {
    console.error('the glTF Validator is not installed in ' + process.argv[2] + ' (run ./tarvox setup): ' + e.message);
    process.exit(2);
}

const kSeverity = ['ERROR', 'WARNING', 'INFO', 'HINT'];
const kShownPerSeverity = 20;

async function validate(file) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, {
        uri: path.basename(file),
        maxIssues: 0,
        // Everything the files need is inside them: any outside reference is a fault.
        externalResourceFunction: (uri) => Promise.reject(new Error('outside reference: ' + uri)),
    });
    // A broken file can carry one message per element: the first few of each severity tell.
    const shown = [0, 0, 0, 0];
    for (const m of report.issues.messages) {
        if (++shown[m.severity] > kShownPerSeverity) continue;
        console.log(kSeverity[m.severity] + ' ' + m.code + ' ' + (m.pointer || '') + ' ' + m.message);
    }
    shown.forEach((n, s) => {
        if (n > kShownPerSeverity) console.log('... and ' + (n - kShownPerSeverity) + ' more of ' + kSeverity[s]);
    });
    const i = report.issues;
    console.log('GLTF VALIDATION: ' + file + ': ' + i.numErrors + ' errors, ' + i.numWarnings + ' warnings, ' +
                i.numInfos + ' infos, ' + i.numHints + ' hints');
    return i.numErrors + i.numWarnings;
}

(async () => {
    let faults = 0;
    for (const file of process.argv.slice(3)) {
        try {
            faults += await validate(file);
        } catch (e) {
            console.error('cannot validate ' + file + ': ' + e.message);
            process.exit(2);
        }
    }
    process.exit(faults > 0 ? 1 : 0);
})();
