#include "internal/shell/completion_script.h"

namespace shell {

std::string_view PowerShellScriptTemplate() {
  return R"script(# Shell completion of @PROGRAM@ for PowerShell.

function __@PROGRAM_ID@_cl_trace {
    param([string]$Message)
    if ($env:BASH_COMP_DEBUG_FILE) {
        "$Message" | Out-File -Append -FilePath "$env:BASH_COMP_DEBUG_FILE"
    }
}

# A back-tick before white space and before each character that PowerShell
# would otherwise read as syntax.
filter __@PROGRAM_ID@_cl_escape {
    $_ -replace '(\s|[#@$;,''{}()"`|<>&])', '`$1'
}

[scriptblock]${__@PROGRAM_ID@_cl_completer} = {
    param(
        $WordToComplete,
        $CommandAst,
        $CursorPosition
    )

    # The words before the cursor; the current word is WordToComplete.
    $Elements = @($CommandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $CursorPosition })
    $Program = $Elements[0].Extent.Text
    $Before = @($Elements | Select-Object -Skip 1 | ForEach-Object { $_.Extent.Text })
    __@PROGRAM_ID@_cl_trace "completing for @PROGRAM@: cur <$WordToComplete> before <$Before>"

    $Current = $WordToComplete
    if ($Current -eq "") {
        $Legacy = $PSVersionTable.PSVersion -lt [version]"7.3.0" -or $PSNativeCommandArgumentPassing -eq "Legacy"
        if ($Legacy) {
            $Current = '`"`"'
        } else {
            $Current = '""'
        }
    }

    $SavedHint = $env:@ACTIVE_HELP_VAR@
    $env:@ACTIVE_HELP_VAR@ = 0
    $Request = "& '$Program' @REQUEST@ $($Before -join ' ') $Current"
    __@PROGRAM_ID@_cl_trace "request: $Request"
    $Answer = @(Invoke-Expression -Command $Request 2>$null)
    $env:@ACTIVE_HELP_VAR@ = $SavedHint

    $Directive = 0
    if ($Answer.Count -gt 0 -and $Answer[-1] -match '^:(\d+)$') {
        $Directive = [int]$Matches[1]
        $Answer = @($Answer | Select-Object -SkipLast 1)
    }
    __@PROGRAM_ID@_cl_trace "directive <$Directive>, $($Answer.Count) lines"

    if (($Directive -band @DIRECTIVE_ERROR@) -ne 0) {
        return
    }
    if (($Directive -band (@DIRECTIVE_FILTER_FILE_EXT@ -bor @DIRECTIVE_FILTER_DIRS@)) -ne 0) {
        return
    }

    # A word "--name=value" is completed in one piece.
    $Joined = ""
    if ($WordToComplete -match '^(-[^=]*=)') {
        $Joined = $Matches[1]
    }

    $Candidates = @(foreach ($Line in $Answer) {
        if ($Line -eq "" -or $Line.StartsWith("@HINT_MARKER@")) { continue }
        $Name, $Description = $Line -split "`t", 2
        $Name = $Joined + $Name
        if (-not $Name.StartsWith($WordToComplete)) { continue }
        if (-not $Description) { $Description = " " }
        [pscustomobject]@{ Name = $Name; Description = $Description }
    })
    if (($Directive -band @DIRECTIVE_KEEP_ORDER@) -eq 0) {
        $Candidates = @($Candidates | Sort-Object -Property Name)
    }

    if ($Candidates.Count -eq 0) {
        if (($Directive -band @DIRECTIVE_NO_FILE_COMP@) -ne 0) {
            # An empty answer of our own keeps PowerShell from offering files.
            ""
        }
        return
    }

    $Space = " "
    if (($Directive -band @DIRECTIVE_NO_SPACE@) -ne 0) {
        $Space = ""
    }
    $Mode = (Get-PSReadLineKeyHandler -ErrorAction SilentlyContinue | Where-Object { $_.Key -eq "Tab" }).Function

    if ($Candidates.Count -eq 1) {
        $Text = ($Candidates[0].Name | __@PROGRAM_ID@_cl_escape) + $Space
        [System.Management.Automation.CompletionResult]::new($Text, $Candidates[0].Name, "ParameterValue", $Candidates[0].Description)
        return
    }

    if ($Mode -eq "Complete") {
        # This mode lists the completion texts themselves: the descriptions
        # go into them, aligned to the longest name.
        $Longest = ($Candidates | ForEach-Object { $_.Name.Length } | Measure-Object -Maximum).Maximum
        foreach ($Candidate in $Candidates) {
            $Text = $Candidate.Name | __@PROGRAM_ID@_cl_escape
            if ($Candidate.Description -ne " ") {
                $Text = $Text.PadRight($Longest) + "  (" + $Candidate.Description + ")"
            }
            [System.Management.Automation.CompletionResult]::new($Text, $Candidate.Name, "ParameterValue", $Candidate.Description)
        }
        return
    }

    foreach ($Candidate in $Candidates) {
        $Text = ($Candidate.Name | __@PROGRAM_ID@_cl_escape) + $Space
        [System.Management.Automation.CompletionResult]::new($Text, $Candidate.Name, "ParameterValue", $Candidate.Description)
    }
}

Register-ArgumentCompleter -CommandName '@PROGRAM@' -ScriptBlock ${__@PROGRAM_ID@_cl_completer} -Native
)script";
}

}  // namespace shell
