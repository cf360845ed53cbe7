# Sourced by check-style.sh and format.sh: the files each formatter owns and the checkers' paths.
style_tools=tools/style/node_modules/.bin
page_files() { find ui -type f \( -name '*.ts' -o -name '*.tsx' -o -name '*.css' -o -name '*.html' \) | sort; }
native_files() { find src testhost tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort; }
if [ ! -x "$style_tools/eslint" ] || [ ! -x "$style_tools/prettier" ]; then
  echo "the style checkers are missing in tools/style: run scripts/install-deps.sh first" >&2
  exit 1
fi
