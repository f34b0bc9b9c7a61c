#!/usr/bin/env python3
"""Fails when a text of the interface has no finished English translation.

  translations_complete.py LUPDATE SOURCE_FOLDER TS_FILE

Two ways a text can miss its English: it goes through the translation system but the .ts file
has no finished translation for it (lupdate merges the sources into a copy of the .ts, which
marks every new or changed text unfinished), or a Japanese string literal bypasses the
translation system altogether (every one must be part of a source text of the .ts, the ones the
program stores or matches included, which the .ts lists as well)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(ts_path):
    """(context, source, finished) for every message of a .ts file."""
    for context in ET.parse(ts_path).getroot().iter('context'):
        name = context.findtext('name', '')
        for message in context.iter('message'):
            source = message.findtext('source', '')
            translation = message.find('translation')
            texts = [translation.text] if translation is not None else []
            forms = translation.findall('numerusform') if translation is not None else []
            if forms:
                texts = [f.text for f in forms]
            finished = (translation is not None and translation.get('type') is None
                        and bool(texts) and all(t and t.strip() for t in texts))
            yield name, source, finished


# A character literal, a string literal, and a line comment outside of them.
LITERAL = re.compile(r"'(?:[^'\\\n]|\\.)*'|\"((?:[^\"\\\n]|\\.)*)\"|//.*")


def japanese_literals(folder):
    """(file, line, text) for each string literal in the C++ sources that holds Japanese."""
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(root, name)
            with open(path, encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    for match in LITERAL.finditer(line):
                        text = match.group(1)
                        if text and re.search(r'[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]', text):
                            text = re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(
                                m.group(1), m.group(1)), text)
                            yield path, number, text


def main():
    lupdate, sources, ts = sys.argv[1:4]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        merged = os.path.join(work, 'merged.ts')
        shutil.copyfile(ts, merged)
        run = subprocess.run([lupdate, '-no-obsolete', '-locations', 'none', '-source-language',
                              'ja', '-target-language', 'en', sources, '-ts', merged],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit('lupdate failed:\n' + run.stdout + run.stderr)
        # A call lupdate cannot read leaves its text out unseen; lupdate says so.
        if re.search(r'warning|error|cannot', run.stderr, re.I):
            problems.append('lupdate could not read every text:\n' + run.stderr)
        found = list(messages(merged))
    if not found:
        sys.exit('no translatable text found in ' + sources)
    for context, source, finished in found:
        if not finished:
            problems.append('no finished English translation: %s: %s' % (context, source))
    known = [source for _, source, _ in found]
    for path, number, text in japanese_literals(sources):
        if not any(text in source for source in known):
            problems.append('Japanese text not in the translation: %s:%d: %s'
                            % (os.path.relpath(path, sources), number, text))
    if problems:
        sys.exit('\n'.join(problems) + '\n(run lupdate as the README says, then write the '
                 'English of each text; texts shown to the user go through '
                 'QCoreApplication::translate)')
    print('%d texts, each with its English translation' % len(found))


main()
