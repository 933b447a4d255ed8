// The PC's speaker in the page's sound: the samples the module made, in the order it made
// them, played as they come. A short queue keeps the delay small: what is more than
// MAX_QUEUE behind is dropped, and a queue that runs dry plays silence (the speaker's
// filter has brought it to rest there). It tells the page now and then how many samples it
// played and how many of them were sound.
const MAX_QUEUE = 0.15; // seconds
const REPORT_EVERY = 0.25; // seconds

class Speaker extends AudioWorkletProcessor {
    constructor() {
        super();
        this.chunks = [];
        this.offset = 0; // into the first chunk
        this.queued = 0;
        this.played = 0;
        this.audible = 0;
        this.sinceReport = 0;
        this.port.onmessage = (e) => {
            this.chunks.push(e.data);
            this.queued += e.data.length;
            const max = Math.round(MAX_QUEUE * sampleRate);
            while (this.queued > max && this.chunks.length > 1) {
                this.queued -= this.chunks[0].length - this.offset;
                this.chunks.shift();
                this.offset = 0;
            }
        };
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        let i = 0;
        while (i < out.length && this.chunks.length > 0) {
            const chunk = this.chunks[0];
            const n = Math.min(out.length - i, chunk.length - this.offset);
            for (let k = 0; k < n; ++k) {
                const v = chunk[this.offset + k];
                out[i + k] = v;
                if (v > 0.01 || v < -0.01)
                    ++this.audible;
            }
            i += n;
            this.offset += n;
            this.queued -= n;
            if (this.offset === chunk.length) {
                this.chunks.shift();
                this.offset = 0;
            }
        }
        out.fill(0, i);
        for (let c = 1; c < outputs[0].length; ++c)
            outputs[0][c].set(out);
        this.played += out.length;
        this.sinceReport += out.length;
        if (this.sinceReport >= REPORT_EVERY * sampleRate) {
            this.sinceReport = 0;
            this.port.postMessage({ played: this.played, audible: this.audible });
        }
        return true;
    }
}

registerProcessor("pictavel-speaker", Speaker);
