#!/usr/bin/env python3
"""Fails when a program holds an SSE2 instruction: grovix-sse must run on SSE-only processors."""
import re
import subprocess
import sys

# SSE2 adds double-precision and integer forms on xmm registers, plus a few
# cache and fence instructions.
XMM_SSE2 = re.compile(r'^(\w+(pd|sd)|p\w+|movdq\w*|movq|movd|cvt\w*dq\w*|cvt\w*(pd|sd)\w*|'
                      r'maskmovdqu|movnti|movntpd|movntdq|shufpd|unpck\w*pd)$')
PLAIN_SSE2 = {'lfence', 'mfence', 'clflush', 'movnti'}


def main(path):
    out = subprocess.run(['objdump', '-d', '--no-show-raw-insn', path],
                         check=True, capture_output=True, text=True).stdout
    bad = []
    for line in out.splitlines():
        parts = line.split('\t')
        if len(parts) < 2:
            continue
        insn = parts[1].strip()
        if not insn:
            continue
        mnemonic = insn.split()[0]
        if mnemonic in PLAIN_SSE2 or ('%xmm' in insn and XMM_SSE2.match(mnemonic)):
            bad.append(line.strip())
    if bad:
        print('%s holds %d SSE2 instructions, e.g.:' % (path, len(bad)))
        print('\n'.join(bad[:20]))
        return 1
    print('%s: no SSE2 instructions' % path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
