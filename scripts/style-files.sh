# Sourced by check-style.sh and format.sh: the files each formatter owns and the checkers' paths.
style_tools=tools/style/node_modules/.bin
page_files() { find ui -type f \( -name '*.ts' -o -name '*.tsx' -o -name '*.css' -o -name '*.html' \) | sort; }
native_files() { find src testhost tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort; }
