// Runs an ONNX model with onnxruntime on one thread: node run_onnxruntime.js ORT_DIR MODEL.onnx
// IN.f32 N,H,W,C OUT_PREFIX [RUNS]. Writes OUT_PREFIX<k>.f32 per output and, with RUNS, prints the median
// milliseconds per run.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
    const [ortDir, modelPath, inputPath, shapeArg, outPrefix, runsArg] = process.argv.slice(2);
    const ort = require(path.join(ortDir, 'node_modules', 'onnxruntime-node'));
    const session = await ort.InferenceSession.create(modelPath, {
        intraOpNumThreads: 1,
        interOpNumThreads: 1,
        executionMode: 'sequential',
        graphOptimizationLevel: 'all',
    });
    const raw = fs.readFileSync(inputPath);
    const data = new Float32Array(raw.buffer, raw.byteOffset, raw.byteLength / 4);
    const feeds = { input: new ort.Tensor('float32', data, shapeArg.split(',').map(Number)) };
    const results = await session.run(feeds);
    session.outputNames.forEach((name, k) => {
        const t = results[name].data;
        fs.writeFileSync(outPrefix + k + '.f32', Buffer.from(t.buffer, t.byteOffset, t.byteLength));
    });
    const runs = parseInt(runsArg || '0', 10);
    if (runs > 0) {
        const ms = [];
        for (let i = 0; i < runs; ++i) {
            const start = process.hrtime.bigint();
            await session.run(feeds);
            ms.push(Number(process.hrtime.bigint() - start) / 1e6);
        }
        ms.sort((a, b) => a - b);
        const mid = ms.length >> 1;
        const median = ms.length % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
        console.log('median ' + median.toFixed(3));
    }
}

main().catch((e) => {
    console.error('run_onnxruntime: ' + e.message);
    process.exit(1);
});
