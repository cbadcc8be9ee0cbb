#!/usr/bin/env python3
"""Gives every GoogleTest suite and case under tests/ a CamelCase name.

    python3 tools/rename_tests.py [--check] [--list] [--strict] [ROOT]
    python3 tools/rename_tests.py --compare BEFORE AFTER

ROOT is the source tree (the folder above this script's when left out).
The script rewrites, in place:

- the suite and case names of TEST, TEST_F, TEST_P, TYPED_TEST,
  TYPED_TEST_P, FRIEND_TEST and GTEST_TEST, the prefix and suite of
  INSTANTIATE_TEST_SUITE_P and INSTANTIATE_TYPED_TEST_SUITE_P, the suite of
  TYPED_TEST_SUITE and TYPED_TEST_SUITE_P, and every name of
  REGISTER_TYPED_TEST_SUITE_P (and the older *_TEST_CASE_* spellings);
- the class (or alias) that a fixture's suite names: in the files that
  name it as a suite, the files that declare it, and the files that include
  a header declaring it. Only the identifier that names the class is
  renamed: never text inside string literals or comments, never a longer
  identifier that merely contains the name, never a member after '.' or
  '->', nor a member, variable or function of the same name declared after
  its type (int name; u32 name(...));
- in the build and script files (CMake, shell, Python, README, .ci), every
  --gtest_filter value and every "Suite.Case" or "Suite.*" that names a
  renamed test, so that filters and ctest patterns follow.

snake_case becomes CamelCase one word at a time: each word starts with a
capital and keeps the rest as it is, digits included (os9_nvr -> Os9Nvr,
cd_audio -> CdAudio, seed_1 -> Seed1, copy_in_P_pictures ->
CopyInPPictures). A name without underscores only gets a capital first
letter. A leading DISABLED_ stays.

Nothing is written when two different names would end as one: two suites
that both change, two tests of the same new name, two instantiations of the
same new name, or a fixture whose new name is already an identifier in a
file it is renamed in. The script then lists the clashes and exits with 2.
Running it again changes nothing.

A suite still in the old style beside one that already has its new name (a
test merged in after a run, TEST_F(audio_test, ...) beside AudioTest) joins
it, with a note on stderr, when no whole test name clashes, they are not a
plain suite and a fixture, and the old name is not a class of its own;
--strict refuses that too.

--check writes nothing and exits with 1 when something would change.
--list prints every name that changes, old and new, one per line.
--compare BEFORE AFTER renames nothing: it reads two listings of
`ctest --test-dir BUILD -N`, taken before and after a run (and a rebuild),
and exits with 1 unless they hold as many tests and pair one to one, each
old name becoming a new one once its parts between '.' and '/' are put
through the same CamelCase (scripted tests keep their names and pair with
themselves).

A test macro written inside a #define is left alone (its names may be the
define's parameters) and named in a note on stderr.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = ('.cpp', '.cc', '.cxx', '.h', '.hh', '.hpp', '.inc')
# Build files and scripts, never the tests' data (expected console lines and
# the like are .txt files too).
SCRIPT_SUFFIXES = ('.cmake', '.sh', '.py', '.md')
SCRIPT_NAMES = ('CMakeLists.txt', 'README')
SCRIPT_FOLDERS = ('.ci',)
SKIPPED_FOLDERS = ('.git', 'node_modules')  # and the build* folders at the top

# Macros whose arguments are (suite, case): the suite is a fixture class for
# all but TEST, GTEST_TEST and FRIEND_TEST.
CASE_MACROS = {
    'TEST': False, 'GTEST_TEST': False, 'FRIEND_TEST': False,
    'TEST_F': True, 'TEST_P': True, 'TYPED_TEST': True, 'TYPED_TEST_P': True,
}
# Macros whose arguments are (prefix, fixture, ...).
INSTANTIATE_MACROS = ('INSTANTIATE_TEST_SUITE_P', 'INSTANTIATE_TYPED_TEST_SUITE_P',
                      'INSTANTIATE_TEST_CASE_P', 'INSTANTIATE_TYPED_TEST_CASE_P')
# Macros whose first argument is a fixture and the rest something else.
FIXTURE_MACROS = ('TYPED_TEST_SUITE', 'TYPED_TEST_SUITE_P', 'TYPED_TEST_CASE', 'TYPED_TEST_CASE_P')
# Macros whose arguments are (fixture, case, case, ...).
REGISTER_MACROS = ('REGISTER_TYPED_TEST_SUITE_P', 'REGISTER_TYPED_TEST_CASE_P')
# How a suite's tests are grouped: plain TESTs and fixture tests may not share
# a suite name; parameterised suites get their instantiation's prefix.
PLAIN_OR_FIXED = {'TEST': 'plain', 'GTEST_TEST': 'plain', 'TEST_F': 'fixed', 'TEST_P': 'param',
                  'TYPED_TEST': 'fixed', 'TYPED_TEST_P': 'fixed'}
ALL_MACROS = set(CASE_MACROS) | set(INSTANTIATE_MACROS) | set(FIXTURE_MACROS) | set(REGISTER_MACROS)

STRING_PREFIXES = ('R', 'u8', 'u', 'U', 'L', 'u8R', 'uR', 'UR', 'LR')


def camel(name):
    """The CamelCase form of a suite, case or prefix name."""
    disabled = ''
    if name.startswith('DISABLED_'):
        disabled, name = 'DISABLED_', name[len('DISABLED_'):]
    words = [w for w in name.split('_') if w]
    return disabled + ''.join(w[0].upper() + w[1:] for w in words)


# ---- C++ tokens ----

class Token:
    __slots__ = ('kind', 'start', 'end', 'text', 'directive')

    def __init__(self, kind, start, end, text, directive):
        self.kind, self.start, self.end, self.text, self.directive = kind, start, end, text, directive


IDENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
DIRECTIVE = re.compile(r'[ \t]*([A-Za-z_][A-Za-z0-9_]*)')
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")


def tokens(text):
    """The tokens of a C++ file but whitespace: 'ident', 'number', 'string'
    (string and character literals), 'comment' and 'punct'; directive is
    the first word of the preprocessor line a token sits on, if any."""
    out = []
    i, n = 0, len(text)
    line_start = True  # only whitespace since the last newline
    directive = None
    while i < n:
        c = text[i]
        if c == '\n':
            # A directive ends at a newline without a backslash before it.
            if directive is not None and not text[max(0, i - 1):i] == '\\' and \
                    not text[max(0, i - 2):i] == '\\\r':
                directive = None
            line_start = True
            i += 1
            continue
        if c in ' \t\r\f\v' or (c == '\\' and text[i + 1:i + 2] in ('\n', '\r')):
            i += 1
            continue
        if c == '/' and text[i + 1:i + 2] == '/':
            j = i
            while True:  # a backslash at the end continues a line comment
                j = text.find('\n', j)
                if j < 0:
                    j = n
                    break
                if text[j - 1] == '\\' or text[j - 2:j] == '\\\r':
                    j += 1
                    continue
                break
            out.append(Token('comment', i, j, text[i:j], directive))
            i = j
            continue
        if c == '/' and text[i + 1:i + 2] == '*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(Token('comment', i, j, text[i:j], directive))
            i = j
            continue
        if c == '#' and line_start and directive is None:
            m = DIRECTIVE.match(text, i + 1)
            directive = m.group(1) if m else ''
            out.append(Token('punct', i, i + 1, '#', directive))
            line_start = False
            i += 1
            continue
        line_start = False
        m = IDENT.match(text, i)
        if m:
            word = m.group(0)
            j = m.end()
            if word in STRING_PREFIXES and j < n and text[j] in '"\'':
                if word.endswith('R') and text[j] == '"':
                    end = raw_string_end(text, j)
                else:
                    end = quoted_end(text, j)
                out.append(Token('string', i, end, text[i:end], directive))
                i = end
                continue
            out.append(Token('ident', i, j, word, directive))
            i = j
            continue
        m = NUMBER.match(text, i)
        if m:
            out.append(Token('number', i, m.end(), m.group(0), directive))
            i = m.end()
            continue
        if c in '"\'':
            if directive == 'include' and c == '"':
                end = text.find('"', i + 1) + 1 or n
            else:
                end = quoted_end(text, i)
            out.append(Token('string', i, end, text[i:end], directive))
            i = end
            continue
        if text.startswith('->', i) or text.startswith('::', i):
            out.append(Token('punct', i, i + 2, text[i:i + 2], directive))
            i += 2
            continue
        out.append(Token('punct', i, i + 1, c, directive))
        i += 1
    return out


def quoted_end(text, i):
    """The end of the string or character literal whose quote is at i."""
    quote = text[i]
    j = i + 1
    while j < len(text):
        if text[j] == '\\':
            j += 2
            continue
        if text[j] == quote or text[j] == '\n':
            return j + 1
        j += 1
    return len(text)


def raw_string_end(text, i):
    """The end of the raw string literal whose quote is at i."""
    paren = text.find('(', i)
    if paren < 0:
        return quoted_end(text, i)
    close = ')' + text[i + 1:paren] + '"'
    j = text.find(close, paren)
    return len(text) if j < 0 else j + len(close)


def code(toks):
    """The tokens without comments."""
    return [t for t in toks if t.kind != 'comment']


def macro_calls(toks, skipped_in_define):
    """Each test macro with its arguments: (macro token, [[tokens of an
    argument], ...]). Macros written inside a #define, whose arguments may
    be the define's parameters, are left out and added to skipped_in_define."""
    calls = []
    ct = code(toks)
    for k, t in enumerate(ct):
        if t.kind != 'ident' or t.text not in ALL_MACROS:
            continue
        if k + 1 >= len(ct) or ct[k + 1].text != '(':
            continue
        if t.directive == 'define':
            skipped_in_define.append(t)
            continue
        if k > 0 and ct[k - 1].text in ('.', '->', '::', '#'):
            continue
        args, current, depth = [], [], 0
        for u in ct[k + 2:]:
            if u.text in ('(', '[', '{'):
                depth += 1
            elif u.text in (')', ']', '}'):
                if depth == 0:
                    args.append(current)
                    break
                depth -= 1
            elif u.text == ',' and depth == 0:
                args.append(current)
                current = []
                continue
            current.append(u)
        calls.append((t, args))
    return calls


def single_name(arg):
    """The identifier that makes up a whole argument, or None."""
    return arg[0] if len(arg) == 1 and arg[0].kind == 'ident' else None



def declares(toks, name):
    """Whether the tokens declare a class, struct or alias of that name."""
    ct = code(toks)
    for k, t in enumerate(ct):
        if t.kind != 'ident' or t.text != name:
            continue
        before = ct[k - 1].text if k > 0 else ''
        after = ct[k + 1].text if k + 1 < len(ct) else ''
        if before in ('class', 'struct') and after in (':', '{', ';', 'final'):
            return True
        if before == 'using' and after == '=':
            return True
        if after == ';' and typedef_statement(ct, k):
            return True
    return False


# Words after which a class name can stand. After any other identifier (a
# type such as int or u32, or a class) the same name declares something
# else: a member, a variable or a function.
KEYWORDS_BEFORE_A_CLASS = {
    'alignof', 'case', 'class', 'co_return', 'co_yield', 'const', 'constexpr', 'decltype',
    'delete', 'do', 'else', 'explicit', 'extern', 'friend', 'inline', 'mutable', 'new',
    'noexcept', 'private', 'protected', 'public', 'return', 'sizeof', 'static', 'struct',
    'throw', 'typedef', 'typeid', 'typename', 'union', 'using', 'virtual', 'volatile',
}


def names_the_class(ct, k):
    """Whether code token k, spelled as a fixture, names the fixture: not a
    member after '.' or '->', nor a member, variable or function declared
    after its type (int fixture; u32 fixture(...)), but the name that a
    typedef gives."""
    if k == 0 or (k + 1 < len(ct) and ct[k + 1].text == '::'):
        return True  # fixture::SetUp
    before = ct[k - 1]
    if before.text in ('.', '->'):
        return False
    if before.kind != 'ident' or before.text in KEYWORDS_BEFORE_A_CLASS:
        return True
    if k + 1 < len(ct) and ct[k + 1].text == ';':
        return typedef_statement(ct, k)
    return False


def typedef_statement(ct, k):
    for u in reversed(ct[:k]):
        if u.text in (';', '{', '}'):
            return False
        if u.text == 'typedef':
            return True
    return False


# ---- the tree ----

def walk(root, wanted, top=None):
    top = top or root
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS
                         and not (folder == top and d.startswith('build')))
        for f in sorted(files):
            path = os.path.join(folder, f)
            if wanted(path):
                yield path


def is_source(path):
    return path.endswith(SOURCE_SUFFIXES)


def is_script(path, this_script):
    if os.path.abspath(path) == this_script:
        return False
    if os.path.basename(os.path.dirname(path)) in SCRIPT_FOLDERS:
        return True
    return path.endswith(SCRIPT_SUFFIXES) or os.path.basename(path) in SCRIPT_NAMES


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def resolve_include(root, including, name):
    for base in (os.path.dirname(including), root):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


class Tree:
    def __init__(self, root):
        self.root = root
        self.test_root = os.path.join(root, 'tests')
        self.text = {}
        self.toks = {}
        for path in walk(self.test_root, is_source):
            with open(path, encoding='utf-8', newline='') as f:
                self.text[path] = f.read()
            self.toks[path] = tokens(self.text[path])
        # Which files each file includes, directly or through others.
        direct = {p: {resolve_include(root, p, m.group(1)) for m in INCLUDE.finditer(t)} - {None}
                  for p, t in self.text.items()}
        self.includes = {}
        for p in self.text:
            seen, todo = set(), list(direct[p])
            while todo:
                q = todo.pop()
                if q in seen or q not in direct:
                    continue
                seen.add(q)
                todo.extend(direct[q])
            self.includes[p] = seen


# ---- the plan ----

class Plan:
    """Every name the tree uses and the CamelCase name it gets."""

    def __init__(self, tree, strict=False):
        self.tree = tree
        self.strict = strict
        self.suites = {}                    # old suite -> new suite
        self.cases = defaultdict(dict)      # old suite -> {old case -> new case}
        self.prefixes = defaultdict(dict)   # old fixture -> {old prefix -> new prefix}
        self.fixture_users = defaultdict(set)  # old fixture -> files naming it as a suite
        self.edits = defaultdict(list)      # file -> [(start, end, new text)]
        self.clashes = []
        self.where = {}                     # old suite -> a file that uses it
        self.kinds = defaultdict(set)       # old suite -> 'plain', 'fixed' (TEST_F...), 'param'
        self.declared = {}                  # old fixture -> whether a file under tests/ declares it
        for path, toks in tree.toks.items():
            self.scan(path, toks)
        self.plan_fixtures()
        self.check_one_to_one()

    def name_edit(self, path, tok, new):
        if tok.text != new:
            self.edits[path].append((tok.start, tok.end, new))

    def suite(self, path, tok, kind):
        self.suites[tok.text] = camel(tok.text)
        self.where.setdefault(tok.text, path)
        if kind:
            self.kinds[tok.text].add(kind)

    def scan(self, path, toks):
        skipped = []
        for macro, args in macro_calls(toks, skipped):
            m = macro.text
            names = [single_name(a) for a in args]
            if m in CASE_MACROS:
                if len(args) != 2 or None in names:
                    continue
                suite, case = names
                self.suite(path, suite, PLAIN_OR_FIXED.get(m))
                self.cases[suite.text][case.text] = camel(case.text)
                self.name_edit(path, case, camel(case.text))
                if CASE_MACROS[m]:
                    self.fixture_users[suite.text].add(path)
                else:
                    self.name_edit(path, suite, camel(suite.text))
            elif m in INSTANTIATE_MACROS:
                if len(args) < 2 or names[1] is None:
                    continue
                fixture = names[1]
                self.suite(path, fixture, 'param')
                self.fixture_users[fixture.text].add(path)
                prefix = names[0]
                if prefix is not None:
                    self.prefixes[fixture.text][prefix.text] = camel(prefix.text)
                    self.name_edit(path, prefix, camel(prefix.text))
                elif args[0]:
                    continue  # a prefix made by another macro: left as it is
            elif m in FIXTURE_MACROS:
                if not args or names[0] is None:
                    continue
                self.suite(path, names[0], 'fixed')
                self.fixture_users[names[0].text].add(path)
            elif m in REGISTER_MACROS:
                if not args or names[0] is None:
                    continue
                self.suite(path, names[0], 'fixed')
                self.fixture_users[names[0].text].add(path)
                for case in names[1:]:
                    if case is not None:
                        self.cases[names[0].text][case.text] = camel(case.text)
                        self.name_edit(path, case, camel(case.text))
        for t in skipped:
            line = self.tree.text[path].count('\n', 0, t.start) + 1
            print(f'note: {rel(self.tree.root, path)}:{line}: {t.text} inside a #define is left '
                  f'as it is; rename its names by hand', file=sys.stderr)

    def plan_fixtures(self):
        """Renames each fixture class in the files that name it as a suite,
        declare it, or include a header that declares it."""
        tree = self.tree
        for old, users in sorted(self.fixture_users.items()):
            new = camel(old)
            if new == old:
                continue
            declaring = {p for p, toks in tree.toks.items() if declares(toks, old)}
            self.declared[old] = bool(declaring)
            files = set(users) | declaring
            files |= {p for p in tree.toks if tree.includes[p] & declaring}
            if not declaring:
                # Written before its class was renamed (a test merged in
                # after a run): the class already has the new name.
                print(f'note: fixture {old} is declared nowhere under tests/; taken as the old '
                      f'name of {new}', file=sys.stderr)
            for path in sorted(files):
                ct = code(tree.toks[path])
                for k, t in enumerate(ct):
                    if t.kind != 'ident':
                        continue
                    if t.text == new and declaring:
                        self.clashes.append(f'{rel(tree.root, path)}: fixture {old} would become {new}, '
                                            f'which the file already uses')
                        break
                    if t.text == old and names_the_class(ct, k):
                        self.edits[path].append((t.start, t.end, new))

    def check_one_to_one(self):
        root = self.tree.root
        by_new = defaultdict(set)
        for old, new in self.suites.items():
            by_new[new].add(old)
        for new, olds in sorted(by_new.items()):
            changing = sorted(o for o in olds if o != new)
            if len(changing) > 1:
                where = ', '.join(f'{o} ({rel(root, self.where[o])})' for o in changing)
                self.clashes.append(f'suites {where} would all become {new}')
            elif changing and new in olds:
                # A suite written in the old style beside one already renamed
                # (a test merged in after a run) joins it, unless they are
                # two different fixtures or a plain suite and a fixture.
                old = changing[0]
                kinds = self.kinds[old] | self.kinds[new]
                where = f'{old} ({rel(root, self.where[old])}) and {new} ({rel(root, self.where[new])})'
                if self.strict:
                    self.clashes.append(f'suites {where} would both be {new} (--strict)')
                elif {'plain', 'fixed'} <= kinds:
                    self.clashes.append(f'suites {where}: a plain suite and a fixture would share a name')
                elif self.declared.get(old):
                    self.clashes.append(f'suites {where}: two fixture classes would share a name')
                else:
                    print(f'note: suite {old} joins {new}', file=sys.stderr)
        # Whole test names and instantiations, across suites that join.
        tests = defaultdict(set)
        for suite, cases in self.cases.items():
            for old, new in cases.items():
                tests[(self.suites[suite], new)].add(f'{suite}.{old}')
        for (suite, case), olds in sorted(tests.items()):
            if len(olds) > 1:
                self.clashes.append(f'tests {", ".join(sorted(olds))} would all become {suite}.{case}')
        runs = defaultdict(set)
        for fixture, prefixes in self.prefixes.items():
            for old, new in prefixes.items():
                runs[(new, self.suites[fixture])].add(f'{old}/{fixture}')
        for (prefix, fixture), olds in sorted(runs.items()):
            if len(olds) > 1:
                self.clashes.append(f'instantiations {", ".join(sorted(olds))} would all become '
                                    f'{prefix}/{fixture}')

    def renamed(self):
        """(kind, old, new) for every name that changes."""
        out = []
        for old, new in sorted(self.suites.items()):
            if old != new:
                out.append(('suite', old, new))
        for suite, cases in sorted(self.cases.items()):
            for old, new in sorted(cases.items()):
                if old != new:
                    out.append(('case', f'{suite}.{old}', f'{self.suites[suite]}.{new}'))
        for fixture, prefixes in sorted(self.prefixes.items()):
            for old, new in sorted(prefixes.items()):
                if old != new:
                    out.append(('instantiation', f'{old}/{fixture}', f'{new}/{self.suites[fixture]}'))
        return out


def rel(root, path):
    return os.path.relpath(path, root)


def apply_edits(text, edits):
    # Several routes can ask for the same edit (a suite that is also a
    # fixture identifier); each span is replaced once.
    spans = sorted(set(edits))
    out, last = [], 0
    for start, end, new in spans:
        if start < last:
            continue
        out.append(text[last:start])
        out.append(new)
        last = end
    out.append(text[last:])
    return ''.join(out)


# ---- filters and test names in build files and scripts ----

def filter_rewriter(plan):
    suites = {o: n for o, n in plan.suites.items()}
    case_names = {}
    for suite, cases in plan.cases.items():
        case_names.update(cases)
    prefixes = {}
    for fixture, mapping in plan.prefixes.items():
        prefixes.update(mapping)

    def rename_filter(value):
        # A gtest filter: patterns split by ':' (a '-' starts the negative
        # ones), each PREFIX/SUITE.CASE/PARAM with wildcards. Whole parts
        # that name a renamed suite, case or prefix are renamed.
        def part(m):
            w = m.group(0)
            return suites.get(w) or case_names.get(w) or prefixes.get(w) or w
        return re.sub(r'[A-Za-z_][A-Za-z0-9_]*', part, value)

    # PREFIX/SUITE.CASE, SUITE.* or, in a regular expression, SUITE\. with
    # the case left open.
    pair = re.compile(r'(?<![\w/])(?:([A-Za-z_]\w*)/)?([A-Za-z_]\w*)(\\?\.)(\*|[A-Za-z_]\w*)?')
    gtest_filter = re.compile(r'(--gtest_filter[= ]|GTEST_FILTER=|TEST_FILTER\s+)(["\']?)([^\s"\')]+)')

    def renamed_pair(m):
        prefix, suite, dot, case = m.groups()
        cases = plan.cases.get(suite)
        if cases is None:
            return None
        if case in cases:
            case = cases[case]
        elif not (case == '*' or (case is None and dot == '\\.')):
            return None
        new = plan.suites[suite] + dot + (case or '')
        if prefix is not None:
            new = plan.prefixes.get(suite, {}).get(prefix, prefix) + '/' + new
        return new

    def rewrite(text):
        text = gtest_filter.sub(lambda m: m.group(1) + m.group(2) + rename_filter(m.group(3)), text)
        out, pos = [], 0
        while True:
            m = pair.search(text, pos)
            if not m:
                break
            new = renamed_pair(m)
            if new is None:
                # Not a test's name; what follows the first dot may start one
                # (hd.Suite.Case, with a ctest prefix before it).
                out.append(text[pos:m.end(3)])
                pos = m.end(3)
                continue
            out.append(text[pos:m.start()])
            out.append(new)
            pos = m.end()
        out.append(text[pos:])
        return ''.join(out)
    return rewrite


# ---- comparing test lists ----

CTEST_LINE = re.compile(r'^\s*Test\s+#\d+:\s+(.*?)\s*$', re.M)
# What gtest_discover_tests adds to a parameterised test's name: the value,
# printed as it is (an object's bytes, pointers included, which differ from
# one run to the next).
PARAMETER_NOTE = re.compile(r'\s+#\s+(?:GetParam\(\)|TypeParam)\s+=.*$')


# A parameter that gtest numbers (its name generator gave only digits) gets
# the printed value in its place, and an object's bytes hold addresses that
# differ from one build and run to the next.
OBJECT_BYTES = re.compile(r'(\d+-byte object) <[^>]*>')


def ctest_names(path):
    """The test names of a `ctest -N` listing, without their parameter notes;
    printed object bytes are left out and the names that then read alike
    are told apart by their order (#1, #2, ...)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        names = [PARAMETER_NOTE.sub('', n) for n in CTEST_LINE.findall(f.read())]
    seen = defaultdict(int)
    out = []
    for n in names:
        if OBJECT_BYTES.search(n):
            n = OBJECT_BYTES.sub(r'\1', n)
            seen[n] += 1
            n = f'{n} #{seen[n]}'
        out.append(n)
    return out


def style_free(name):
    """A ctest name with every part between '.' and '/' put through camel():
    the same for a test before and after the rename."""
    return re.sub(r'[^./]+', lambda m: camel(m.group(0)) or m.group(0), name)


def compare(before_path, after_path):
    """Checks that two `ctest -N` listings, before and after the rename,
    hold the same number of tests and pair them one to one."""
    before, after = ctest_names(before_path), ctest_names(after_path)
    ok = True
    for label, names in (('before', before), ('after', after)):
        seen = defaultdict(list)
        for n in names:
            seen[style_free(n)].append(n)
        for group in seen.values():
            if len(group) > 1:
                print(f'{label}: {", ".join(group)} differ only in their style', file=sys.stderr)
                ok = False
    b = {style_free(n): n for n in before}
    a = {style_free(n): n for n in after}
    for key in sorted(set(b) - set(a)):
        print(f'only before: {b[key]}', file=sys.stderr)
        ok = False
    for key in sorted(set(a) - set(b)):
        print(f'only after: {a[key]}', file=sys.stderr)
        ok = False
    renamed = sum(1 for key in b if key in a and a[key] != b[key])
    print(f'rename_tests: {len(before)} tests before, {len(after)} after, {renamed} renamed; '
          f'{"one to one" if ok and len(before) == len(after) else "NOT one to one"}')
    return 0 if ok and len(before) == len(after) else 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('root', nargs='?', default=os.path.dirname(here))
    parser.add_argument('--check', action='store_true', help='write nothing; exit 1 if anything would change')
    parser.add_argument('--list', action='store_true', help='print every name that changes')
    parser.add_argument('--strict', action='store_true',
                        help='refuse a suite in the old style that would join one of its new name')
    parser.add_argument('--compare', nargs=2, metavar=('BEFORE', 'AFTER'),
                        help='compare two `ctest -N` listings instead of renaming')
    opts = parser.parse_args()
    if opts.compare:
        return compare(*opts.compare)
    root = os.path.abspath(opts.root)
    if not os.path.isdir(os.path.join(root, 'tests')):
        print(f'rename_tests: no tests/ folder in {root}', file=sys.stderr)
        return 2

    tree = Tree(root)
    plan = Plan(tree, opts.strict)
    if plan.clashes:
        for c in plan.clashes:
            print(f'rename_tests: clash: {c}', file=sys.stderr)
        print('rename_tests: nothing written', file=sys.stderr)
        return 2

    if opts.list:
        for kind, old, new in plan.renamed():
            print(f'{kind}\t{old}\t{new}')

    changed = {}
    for path, edits in plan.edits.items():
        new = apply_edits(tree.text[path], edits)
        if new != tree.text[path]:
            changed[path] = new
    rewrite = filter_rewriter(plan)
    this_script = os.path.abspath(__file__)
    for path in walk(root, lambda p: is_script(p, this_script)):
        try:
            with open(path, encoding='utf-8', newline='') as f:
                text = f.read()
        except UnicodeDecodeError:
            continue
        new = rewrite(text)
        if new != text:
            changed[path] = new

    for path in sorted(changed):
        if not opts.check:
            with open(path, 'w', encoding='utf-8', newline='') as f:
                f.write(changed[path])
        print(f'{"would change" if opts.check else "changed"} {rel(root, path)}')
    suites = sum(1 for k, _, _ in plan.renamed() if k == 'suite')
    cases = sum(1 for k, _, _ in plan.renamed() if k == 'case')
    print(f'rename_tests: {len(plan.suites)} suites, {sum(len(c) for c in plan.cases.values())} cases; '
          f'{suites} suites and {cases} cases renamed, {len(changed)} files '
          f'{"to change" if opts.check else "changed"}')
    return 1 if opts.check and changed else 0


if __name__ == '__main__':
    sys.exit(main())
