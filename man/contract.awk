# The comment block that heads a source file (from its first line to the
# first line that is not a // comment), as scdoc text for a man page:
#   awk -f contract.awk FILE
# Paragraphs stay paragraphs, "- " items stay items (their continuation
# lines, indented, stay with them), and a short line without a closing
# stop that stands alone or heads a list becomes a subsection's heading.
# Whatever scdoc or roff would read as markup (\ * _; #, |, :, [, . or '
# opening a line; ++ ending one) is escaped, so that the page says exactly
# what the comment says.

# A paragraph, and each item, is given to scdoc as one line: scdoc passes a
# line that opens with . or ' on to roff, which reads it as a request.
function escaped(text,    out, i, c) {
  out = ""
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "\\" || c == "*" || c == "_") out = out "\\" c
    else out = out c
  }
  if (out ~ /^[.']/) {
    print "contract.awk: " FILENAME ": a paragraph or an item opens with \"" substr(out, 1, 1) "\", which roff would read as a request" > "/dev/stderr"
    failed = 1
    exit 1
  }
  if (out ~ /^[#|:[]/) out = "\\" out
  if (out ~ /[+][+]$/) out = substr(out, 1, length(out) - 1) "\\+"
  return out
}

# Prints the text gathered (a paragraph or an item), then a blank line
# where a paragraph ends.
function put(ends) {
  if (text != "") print (item ? "- " : "") escaped(text)
  if (ends && text != "") print ""
  text = ""
}

function flush(    first, i, line, words) {
  if (count == 0) return
  first = 1
  if (lines[1] !~ /^- / && lines[1] !~ /[.:;,)]$/ && split(lines[1], words, " ") <= 6 &&
      (count == 1 || lines[2] ~ /^- /)) {
    print "## " escaped(lines[1])
    print ""
    first = 2
  }
  item = 0
  text = ""
  for (i = first; i <= count; i++) {
    line = lines[i]
    if (line ~ /^- /) {
      # A list opens a paragraph of its own.
      put(!item)
      item = 1
      text = substr(line, 3)
    } else if (item && line ~ /^ /) {
      sub(/^ +/, "", line)
      text = text " " line
    } else {
      if (item) { put(0); print ""; item = 0 }
      sub(/^ +/, "", line)
      text = text == "" ? line : text " " line
    }
  }
  put(1)
  if (item) print ""
  count = 0
}

!/^[ \t]*\/\// { exit }
{
  sub(/^[ \t]*\/\/ ?/, "")
  sub(/[ \t]+$/, "")
  if ($0 == "") flush()
  else lines[++count] = $0
}
END { if (!failed) flush() }
