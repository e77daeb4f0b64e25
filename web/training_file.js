// The training file as a visitor has it: `cifar-100-binary.tar.gz` as downloaded (or the
// .tar inside it), whose train.bin and test.bin are in the published layout; such a .bin
// alone; or a converted file. An archive is read as a stream, gunzipped by the browser's
// DecompressionStream and its tar members taken a piece at a time, each wanted member
// straight into an array of its size: nothing is held twice. Files of the published layout
// are converted in the module by cnn-data convert's code (figures.takeRecords).
//
// Interface (for web/demo.js and the tests):
//   await readTrainingChoice(file, figures, tell)
//     file: a File; figures: pageModule(demo); tell(text): what is being done, as it goes.
//     Returns { train: { bytes, name }, test: { bytes, name } | null, notes }: the records
//     to train on (converted), the archive's test.bin (converted) when there is one, and one
//     line a file converted. Throws an Error whose message says what is wrong and what the
//     visitor can choose instead.
'use strict';

const CIFAR_PAGE = 'https://www.cs.toronto.edu/~kriz/cifar.html';
const WHAT_TO_CHOOSE = `choose cifar-100-binary.tar.gz as downloaded from ${CIFAR_PAGE}, ` +
  'its train.bin, or a converted training file';
const MOST_MEMBER_BYTES = 2 ** 31;  // more than the module's memory could take in

const BLOCK = 512;

function octalOrBinary(header, at, length) {
  if (header[at] & 0x80) {  // GNU's base-256 for sizes past the octal field's 8 GiB
    let value = 0;
    for (let k = at + 1; k < at + length; ++k) value = value * 256 + header[k];
    return value;
  }
  const text = String.fromCharCode(...header.subarray(at, at + length)).replace(/[\0 ]+$/, '').trim();
  return text === '' ? 0 : parseInt(text, 8);
}

function fieldText(header, at, length) {
  const bytes = header.subarray(at, at + length);
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

// Whether the header's checksum (its bytes summed, the checksum field as spaces) is right:
// what tells a tar header from anything else, the old headers without "ustar" included.
function isTarHeader(header) {
  let sum = 0;
  for (let k = 0; k < BLOCK; ++k) sum += k >= 148 && k < 156 ? 32 : header[k];
  return sum === octalOrBinary(header, 148, 8);
}

// The members named by `wanted(name)` (regular files) of the tar archive in `stream`, each
// a Uint8Array of its size, by name. Long names of GNU tar ('L') and of POSIX pax headers
// ('x', "path=") are honoured.
async function tarMembers(stream, wanted) {
  const reader = stream.getReader();
  const found = new Map();
  const header = new Uint8Array(BLOCK);
  let headerFill = 0, skip = 0, zeroBlocks = 0, blocks = 0;
  let member = null;    // { name, size, got, bytes, type }
  let longName = null;  // from the member before

  function begin() {
    blocks += 1;
    if (header.every((b) => b === 0)) {
      zeroBlocks += 1;
      return zeroBlocks < 2;
    }
    zeroBlocks = 0;
    if (!isTarHeader(header)) {
      if (blocks === 1) throw new Error('holds no tar archive');
      throw new Error('its tar archive is damaged (a member header is wrong)');
    }
    const type = String.fromCharCode(header[156] || 48);
    const prefix = fieldText(header, 345, 155);
    const name = longName ?? (prefix ? `${prefix}/${fieldText(header, 0, 100)}` : fieldText(header, 0, 100));
    const size = octalOrBinary(header, 124, 12);
    const meta = type === 'L' || type === 'x';
    if (!meta) longName = null;
    let bytes = null;
    if (meta && size < 1 << 16) bytes = new Uint8Array(size);
    if ((type === '0' || type === '7') && !found.has(name) && wanted(name)) {
      if (size > MOST_MEMBER_BYTES) throw new Error(`its ${name} is ${size} bytes, more than the page can hold`);
      bytes = new Uint8Array(size);
    }
    member = { name, size, got: 0, bytes, type };
    if (size === 0) end();
    return true;
  }

  function end() {
    const { name, bytes, type, size } = member;
    if (type === 'L' && bytes) longName = fieldText(bytes, 0, bytes.length);
    else if (type === 'x' && bytes) {
      const path = /(?:^|\n)\d+ path=([^\n]*)\n/.exec(new TextDecoder().decode(bytes));
      if (path) longName = path[1];
    } else if (bytes) found.set(name, bytes);
    skip = (BLOCK - (size % BLOCK)) % BLOCK;
    member = null;
  }

  for (let going = true; going;) {
    const { value, done } = await reader.read();
    if (done) break;
    for (let at = 0; at < value.length && going;) {
      if (skip > 0) {
        const n = Math.min(skip, value.length - at);
        skip -= n;
        at += n;
      } else if (member) {
        const n = Math.min(member.size - member.got, value.length - at);
        if (member.bytes) member.bytes.set(value.subarray(at, at + n), member.got);
        member.got += n;
        at += n;
        if (member.got === member.size) end();
      } else {
        const n = Math.min(BLOCK - headerFill, value.length - at);
        header.set(value.subarray(at, at + n), headerFill);
        headerFill += n;
        at += n;
        if (headerFill === BLOCK) {
          headerFill = 0;
          going = begin();
        }
      }
    }
    if (!going) await reader.cancel();
  }
  if (member) throw new Error(`it ends inside its ${member.name}`);
  return found;
}

// The file's bytes as a stream, with `tell` told how far it has been read.
function countedStream(file, tell) {
  let read = 0, told = 0;
  return file.stream().pipeThrough(new TransformStream({
    transform(chunk, controller) {
      read += chunk.length;
      if (read - told >= 1 << 22 || read === file.size) {
        told = read;
        tell(`Reading ${file.name}: ${Math.floor((100 * read) / Math.max(1, file.size))} %`);
      }
      controller.enqueue(chunk);
    },
  }));
}

const baseName = (name) => name.slice(name.lastIndexOf('/') + 1);

// The records of `bytes`, converted when they look unconverted; the note says so.
function converted(figures, bytes, name) {
  const { converted: done, problem } = figures.takeRecords(bytes, name);
  if (problem !== '')
    throw new Error(`looks like the published CIFAR-100 layout but cannot be converted (${problem}): ${WHAT_TO_CHOOSE}`);
  return done ? `${name} is in the published CIFAR-100 layout: the page converted it as cnn-data convert does.` : '';
}

async function readTrainingChoice(file, figures, tell) {
  const head = new Uint8Array(await file.slice(0, BLOCK).arrayBuffer());
  const gzip = head[0] === 0x1f && head[1] === 0x8b;
  // A training file's first byte is a coarse label, below 20, which no tar header starts
  // with but one whose name is empty.
  const tar = !gzip && head.length === BLOCK && head[0] >= figures.facts.coarseClasses && isTarHeader(head);
  if (!gzip && !tar) {
    tell(`Reading ${file.name}`);
    const bytes = new Uint8Array(await file.arrayBuffer());
    const note = converted(figures, bytes, file.name);
    return { train: { bytes, name: file.name }, test: null, notes: note ? [note] : [] };
  }
  let stream = countedStream(file, tell);
  if (gzip) stream = stream.pipeThrough(new DecompressionStream('gzip'));
  let members;
  try {
    members = await tarMembers(stream, (name) => ['train.bin', 'test.bin'].includes(baseName(name)));
  } catch (error) {
    const reason = error instanceof TypeError || error.name === 'TypeError'
      ? `cannot be read as a gzip archive (${error.message})` : error.message;
    throw new Error(`${reason}: ${WHAT_TO_CHOOSE}`);
  }
  const named = (base) => [...members.keys()].find((name) => baseName(name) === base);
  const trainName = named('train.bin');
  if (!trainName) throw new Error(`holds no train.bin: ${WHAT_TO_CHOOSE}`);
  const pictures = (bytes) => (bytes.length / figures.facts.recordBytes).toLocaleString('en');
  const converted_ = [];
  const take = (memberName) => {
    const name = `${memberName} of ${file.name}`;
    tell(`Converting ${name}`);
    const bytes = members.get(memberName);
    if (converted(figures, bytes, name)) converted_.push(`${baseName(memberName)} (${pictures(bytes)} pictures)`);
    return { bytes, name };
  };
  const train = take(trainName);
  const testName = named('test.bin');
  const test = testName ? take(testName) : null;
  const notes = [];
  if (converted_.length)
    notes.push(`${file.name}: ${converted_.join(' and ')} converted from the published layout as cnn-data convert does.`);
  if (test) notes.push(`Its ${baseName(testName)} is evaluated once the networks are trained.`);
  return { train, test, notes };
}
