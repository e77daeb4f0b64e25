// A percentage as the programs print it, printf's "%.1f %%": "41.2 %", "-" for none.
'use strict';

// toFixed takes the larger neighbour at an exact tie, printf the even one; of one-decimal
// ties only the quarters (x.25, x.75) are exact binary numbers, and x.25 is the one whose
// even neighbour is below.
function percentText(value) {
  if (value === null) return '-';
  const quarters = value * 4;  // exact: a power of two
  const tiesDown = Number.isInteger(quarters) && ((quarters % 4) + 4) % 4 === 1;
  return `${(tiesDown ? value - 0.05 : value).toFixed(1)} %`;
}
